// Number texts shared by the JSON reader and writers.
#pragma once
#include <string>

namespace tavrin::core {

// The shortest decimal text that reads back as the same finite double, with a
// fraction on whole numbers: 1.0, 0.25, -0.0. Plain notation from 1e-5 up to
// below 1e16, exponent notation outside that range (1e16, 1.5e-7).
std::string format_shortest_double(double value);

}  // namespace tavrin::core

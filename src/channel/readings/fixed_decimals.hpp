// A number written with a fixed count of decimals, as the feedback texts show it.
#pragma once
#include <string>

namespace tavrin::channel {

// "0.500" for (0.5, 3); halves round as printf rounds them.
std::string fixed_decimals(double value, int decimals);

}  // namespace tavrin::channel

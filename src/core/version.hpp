#pragma once
#include <string_view>

namespace tavrin::core {
// The application's product version: "major.minor.patch", as the page shows
// it and as saved shows record it.
std::string_view version();
}  // namespace tavrin::core

// The application's product version.
#include "core/version.hpp"

namespace tavrin::core {
std::string_view version() { return "0.8.6"; }
}  // namespace tavrin::core

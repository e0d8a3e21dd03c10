// Identity of the build, for diagnostics.
#include "core/version.hpp"

namespace tavrin::core {
std::string_view version() { return "0.1.0"; }
}  // namespace tavrin::core

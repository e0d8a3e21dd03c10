/*
 * Declares the build's version string, used in diagnostics.
 */
#pragma once
#include <string_view>

namespace tavrin::core {
std::string_view version();
}  // namespace tavrin::core

// Trimming Unicode white space (the White_Space property) from text.
#pragma once
#include <string_view>

namespace tavrin::core {

// The UTF-8 text without white space at either end. Invalid UTF-8 is not white
// space and stops the trim.
std::string_view trim_white_space(std::string_view text);

}  // namespace tavrin::core

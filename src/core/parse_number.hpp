// Whole numbers in the text of camera replies.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrin::core {

// The whole text as a 32-bit number: one optional '+', then what
// std::from_chars reads (an optional '-' and digits). Nothing else may
// follow or come before; none when it is empty or out of range.
std::optional<std::int32_t> parse_whole_number(std::string_view text);

}  // namespace tavrin::core

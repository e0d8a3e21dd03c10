// Reading the values out of AW answers ("OSD:B0:80", "gz555").
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrin::transport {

// The value part of an answer: the text after its last ":" (answers may echo
// a sub-address, "OSD:B0:80"); without one, the text after the leading run of
// lower-case letters a..z (the PTZ answers, "gz555").
std::string_view strip_aw_reply_prefix(std::string_view answer);

// The whole text as a signed 32-bit decimal number; nothing when it is not one.
std::optional<std::int32_t> read_aw_decimal(std::string_view text);

// The text, white space trimmed from both ends, as a signed 32-bit
// hexadecimal number; nothing when it is not one.
std::optional<std::int32_t> read_aw_hex(std::string_view text);

}  // namespace tavrin::transport

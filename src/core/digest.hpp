// Message digests and Base64, for log-in digests, challenge answers and the
// text form of sealed values.
#pragma once
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace tavrin::core {

// MD5 of the bytes, as 32 lower-case hexadecimal digits.
std::string md5_hex(std::string_view bytes);

// SHA-256 of the bytes: the 32 raw digest bytes.
std::string sha256(std::string_view bytes);

// Standard Base64 alphabet with "=" padding, no line breaks.
std::string base64_encode(std::string_view bytes);

// Decodes standard padded Base64. Refuses a length that is not a multiple of
// four, characters outside the alphabet (white space included) and padding
// anywhere but at the end.
Result<std::string> base64_decode(std::string_view text);

}  // namespace tavrin::core

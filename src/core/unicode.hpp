// Text helpers over UTF-8: Unicode white space, lossy decoding, lower-casing,
// ASCII case-insensitive comparison and byte-order marks.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace tavrin::core {

// True for characters with the Unicode White_Space property.
bool is_white_space(char32_t c);

// `text` without leading and trailing White_Space characters.
std::string_view trim_white_space(std::string_view text);

// True when `text` is empty or holds only White_Space characters.
bool is_blank(std::string_view text);

// The character at byte `at` of `text`, moving `at` past it; U+FFFD for an
// ill-formed sequence.
char32_t next_code_point(std::string_view text, std::size_t& at);

// True when `bytes` are well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes);

// `bytes` as UTF-8 text; every maximal ill-formed subpart becomes U+FFFD.
std::string decode_utf8_lossy(std::string_view bytes);

// Full Unicode lower-case mapping (root locale, final sigma included).
std::string to_lower(std::string_view text);

// Equality with the ASCII letters A-Z and a-z taken as the same; other bytes
// must match exactly.
bool equals_ignore_ascii_case(std::string_view a, std::string_view b);

// `text` without any number of leading U+FEFF characters.
std::string_view strip_leading_byte_order_marks(std::string_view text);

}  // namespace tavrin::core

// IPv4 addresses as 32-bit numbers (the first octet most significant) and
// their dotted-decimal text.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin::discover {

// "a.b.c.d" in the standard form, without leading zeros.
std::string format_ipv4(std::uint32_t address);

// Only the standard form: four decimal numbers 0..255 joined by dots, none
// with a leading zero, nothing before or after, at most 15 characters.
std::optional<std::uint32_t> parse_ipv4(std::string_view text);

}  // namespace tavrin::discover

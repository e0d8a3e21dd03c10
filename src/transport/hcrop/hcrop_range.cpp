/*
 * Reads a camera's range answer. After the leading "i", the text is split at its first comma, and
 * each side is trimmed and read as a whole number, so "i 0, 255" gives {0, 255}.
 */
#include "transport/hcrop/hcrop_range.hpp"

#include "core/parse_number.hpp"
#include "core/unicode.hpp"

namespace tavrin::transport {
namespace {

std::optional<std::int32_t> read_int32(std::string_view text) {
  return core::parse_whole_number(core::trim_white_space(text));
}

}  // namespace

std::optional<HcropRange> parse_hcrop_range(std::string_view value) {
  if (!value.starts_with('i')) return std::nullopt;
  value.remove_prefix(1);
  const auto comma = value.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const auto minimum = read_int32(value.substr(0, comma));
  const auto maximum = read_int32(value.substr(comma + 1));
  // An unreadable side gives nothing, and so does an inverted range such as "i5,3".
  if (!minimum || !maximum || *minimum > *maximum) return std::nullopt;
  return HcropRange{*minimum, *maximum};
}

}  // namespace tavrin::transport

#include "transport/hcrop/hcrop_range.hpp"

#include <charconv>

#include "core/unicode.hpp"

namespace tavrin::transport {
namespace {

std::optional<std::int32_t> read_int32(std::string_view text) {
  text = core::trim_white_space(text);
  if (text.starts_with('+')) text.remove_prefix(1);
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<HcropRange> parse_hcrop_range(std::string_view value) {
  if (!value.starts_with('i')) return std::nullopt;
  value.remove_prefix(1);
  const auto comma = value.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const auto minimum = read_int32(value.substr(0, comma));
  const auto maximum = read_int32(value.substr(comma + 1));
  if (!minimum || !maximum || *minimum > *maximum) return std::nullopt;
  return HcropRange{*minimum, *maximum};
}

}  // namespace tavrin::transport

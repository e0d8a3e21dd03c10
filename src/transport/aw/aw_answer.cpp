/*
 * Pulls the value out of an AW camera answer and reads it as a 32-bit number in decimal or
 * hexadecimal with std::from_chars, which must consume all of the text.
 */
#include "transport/aw/aw_answer.hpp"

#include "core/unicode.hpp"

#include <charconv>

namespace tavrin::transport {
namespace {

std::optional<std::int32_t> read_number(std::string_view text, int base) {
  // from_chars accepts no leading plus, so one is removed here; a lone "+" then leaves empty text,
  // which from_chars rejects.
  const bool plus = text.starts_with('+');
  if (plus) text.remove_prefix(1);
  // One sign only: "+-5" is not a number.
  if (plus && text.starts_with('-')) return std::nullopt;
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string_view strip_aw_reply_prefix(std::string_view answer) {
  if (const auto colon = answer.rfind(':'); colon != std::string_view::npos) return answer.substr(colon + 1);
  std::size_t name = 0;
  while (name < answer.size() && answer[name] >= 'a' && answer[name] <= 'z') ++name;
  return answer.substr(name);
}

std::optional<std::int32_t> read_aw_decimal(std::string_view text) { return read_number(text, 10); }

std::optional<std::int32_t> read_aw_hex(std::string_view text) {
  return read_number(core::trim_white_space(text), 16);
}

}  // namespace tavrin::transport

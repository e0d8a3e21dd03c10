/*
 * Reads a signed 32-bit decimal from the whole text.
 */
#include "core/parse_number.hpp"

#include <charconv>
#include <system_error>

namespace tavrin::core {

std::optional<std::int32_t> parse_whole_number(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // Only one leading '+' is accepted, since from_chars rejects '+': "+12" gives 12, while "++12"
  // and a lone "+" give none.
  if (text.empty() || text.front() == '+') return std::nullopt;
  std::int32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace tavrin::core

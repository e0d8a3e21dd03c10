/*
 * Recognises the page-channel text form and reads it from a JSON command argument, turning
 * malformed text into a failure that quotes it.
 */
#include "core/page_channel.hpp"

#include "core/json_reader.hpp"

#include <charconv>
#include <nlohmann/json.hpp>

namespace tavrin::core {

namespace {
constexpr std::string_view kPrefix = "__CHANNEL__:";
}

std::optional<PageChannelId> parse_page_channel(std::string_view text) {
  if (!text.starts_with(kPrefix)) return std::nullopt;
  const std::string_view digits = text.substr(kPrefix.size());
  // Rejects an empty id and any leading zero, so "__CHANNEL__:07" fails while "__CHANNEL__:0"
  // parses.
  if (digits.empty() || (digits.size() > 1 && digits.front() == '0')) return std::nullopt;
  PageChannelId id;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id.value);
  // from_chars rejects a sign or a value beyond 64 bits, and the end check rejects trailing text
  // such as "12x".
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return id;
}

Result<void> read_json(JsonReader& in, PageChannelId& out) {
  auto text = in.read_string();
  if (!text) return fail(std::move(text.error()));
  auto id = parse_page_channel(*text);
  // The text is dumped as JSON so that it appears quoted and escaped in the message.
  if (!id) return fail("invalid value: string " + nlohmann::json(*text).dump() + ", expected a page channel");
  out = *id;
  return {};
}

}  // namespace tavrin::core

/*
 * Turns the recording program's output into messages. take appends each read to a carried buffer,
 * finds each "<" and the next ">", and hands the text between them to parse_recorder_tag. A
 * partial tag at the end is kept for the next read. parse_recorder_tag takes the element name up
 * to the first white space or "/". It reads name="value" pairs with entities unescaped. Missing or
 * malformed numbers become 0 and are clamped to each field's type, and missing texts get a
 * fallback.
 */
#include "ndi/record/recorder_output.hpp"

#include "core/unicode.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <utility>

namespace tavrin::ndi {
namespace {

struct Attribute {
  std::string_view name;
  std::string value;
};

// Where a name ends: white space or "/". Returns the start and length of each
// such separator found between `from` and `to`, the last one kept.
std::optional<std::pair<std::size_t, std::size_t>> last_separator(std::string_view text, std::size_t from,
                                                                 std::size_t to) {
  // The last separator is kept so the name is the word just before the =", e.g. `
  // frame_rate_n="30000"` gives "frame_rate_n".
  std::optional<std::pair<std::size_t, std::size_t>> last;
  for (std::size_t at = from; at < to;) {
    const std::size_t start = at;
    const char32_t c = core::next_code_point(text, at);
    if (c == U'/' || core::is_white_space(c)) last = {{start, at - start}};
  }
  return last;
}

std::string_view element_name(std::string_view body) {
  for (std::size_t at = 0; at < body.size();) {
    const std::size_t start = at;
    const char32_t c = core::next_code_point(body, at);
    // "record_stopped/" gives "record_stopped"; a closing tag "/recording" gives an empty name,
    // which matches nothing.
    if (c == U'/' || core::is_white_space(c)) return body.substr(0, start);
  }
  return body;
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a replacement is never scanned again.
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
}

std::string unescape(std::string_view raw) {
  std::string text(raw);
  replace_all(text, "&quot;", "\"");
  replace_all(text, "&apos;", "'");
  replace_all(text, "&lt;", "<");
  replace_all(text, "&gt;", ">");
  // "&amp;" goes last, so "&amp;lt;" becomes "&lt;" and not "<".
  replace_all(text, "&amp;", "&");
  return text;
}

std::vector<Attribute> attributes(std::string_view body) {
  std::vector<Attribute> found;
  std::size_t scan = 0;
  while (true) {
    const std::size_t equals = body.find("=\"", scan);
    if (equals == std::string_view::npos) break;
    std::size_t name_start = scan;
    // With no separator the name starts where the scan does, at the body's start or just after the
    // previous closing quote.
    if (auto separator = last_separator(body, scan, equals)) name_start = separator->first + separator->second;
    const std::size_t value_start = equals + 2;
    const std::size_t value_end = body.find('"', value_start);
    // An unterminated value ends the scan; pairs found before it are kept.
    if (value_end == std::string_view::npos) break;
    const std::string_view name = body.substr(name_start, equals - name_start);
    if (!name.empty()) found.push_back({name, unescape(body.substr(value_start, value_end - value_start))});
    // The scan resumes after the closing quote; a value ends at its first quote, so it can hold no
    // quote itself.
    scan = value_end + 1;
  }
  return found;
}

// The first attribute called `name`.
const std::string* find(const std::vector<Attribute>& list, std::string_view name) {
  // With duplicates, the first one wins.
  auto it = std::find_if(list.begin(), list.end(), [&](const Attribute& a) { return a.name == name; });
  return it == list.end() ? nullptr : &it->value;
}

// The text without one leading "+"; a sign after it makes it no number.
std::string_view without_plus(std::string_view text) {
  if (!text.starts_with('+')) return text;
  text.remove_prefix(1);
  // std::from_chars takes no "+", hence the strip. "++5" and "+-5" become "+", which does not
  // parse and so reads as 0.
  return text.starts_with('+') || text.starts_with('-') ? std::string_view("+") : text;
}

// A signed 64-bit decimal with an optional sign; 0 when absent or not one.
std::int64_t integer(const std::vector<Attribute>& list, std::string_view name) {
  const std::string* value = find(list, name);
  if (!value) return 0;
  const std::string_view digits = without_plus(*value);
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // Trailing text ("12ab") or a value outside 64 bits both give 0.
  if (error != std::errc() || end != digits.data() + digits.size()) return 0;
  return number;
}

std::uint32_t non_negative_u32(std::int64_t value) {
  // Negatives become 0 and anything above 4,294,967,295 becomes that maximum.
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::uint32_t>::max()));
}

std::int32_t clamped_i32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

bool is_floating_point(const std::string* value) {
  if (!value) return false;
  const std::string_view text = without_plus(*value);
  double number = 0;
  // Besides ordinary numbers, std::from_chars also accepts "inf" and "nan" here.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size();
}

std::string text_or(const std::vector<Attribute>& list, std::string_view name, std::string_view fallback) {
  const std::string* value = find(list, name);
  return value ? *value : std::string(fallback);
}

}  // namespace

std::optional<RecorderMessage> parse_recorder_tag(std::string_view body) {
  const std::string_view name = element_name(body);
  // Other attributes are not looked at.
  if (name == "recording") return RecordingProgress{.audio = is_floating_point(find(attributes(body), "vu_dB"))};
  if (name == "record_started") {
    const auto list = attributes(body);
    return RecordStarted{.filename = text_or(list, "filename", ""),
                         .frame_rate_n = non_negative_u32(integer(list, "frame_rate_n")),
                         .frame_rate_d = non_negative_u32(integer(list, "frame_rate_d")),
                         .width = clamped_i32(integer(list, "xres")),
                         .height = clamped_i32(integer(list, "yres"))};
  }
  if (name == "record_stopped")
    return RecordStopped{.frames = static_cast<std::uint64_t>(std::max<std::int64_t>(integer(attributes(body), "no_frames"), 0))};
  if (name == "record_warning") return RecordWarning{text_or(attributes(body), "warning", "Unknown recording warning")};
  if (name == "record_error") return RecordError{text_or(attributes(body), "error", "Unknown recording error")};
  return std::nullopt;
}

std::vector<RecorderMessage> RecorderOutputScanner::take(std::string_view bytes) {
  // A character whose bytes are split across two reads does not survive, as each half is decoded
  // alone.
  buffer_ += core::decode_utf8_lossy(bytes);
  const std::string_view text = buffer_;
  std::vector<RecorderMessage> messages;
  // By default all text is dropped, including what lies outside tags; only an unfinished tag
  // lowers this.
  std::size_t done = text.size();  // what leaves the buffer
  for (std::size_t at = 0;;) {
    const std::size_t open = text.find('<', at);
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find('>', open + 1);
    if (close == std::string_view::npos) {
      // An unfinished tag longer than kMaxPending is dropped with the rest of the buffer.
      if (text.size() - open <= kMaxPending) done = open;
      break;
    }
    if (auto message = parse_recorder_tag(text.substr(open + 1, close - open - 1)))
      messages.push_back(std::move(*message));
    at = close + 1;
  }
  // The erase comes after the loop because text and the parsed bodies view buffer_; messages hold
  // their own strings by then.
  buffer_.erase(0, done);
  return messages;
}

}  // namespace tavrin::ndi

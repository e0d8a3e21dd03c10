/*
 * Reads JSON text one value at a time from a cursor (`pos_`) over `text_`, for callers that know
 * which type they expect at each point. Each typed read skips white space, then takes a scalar or
 * calls invalid_type to name what stands there instead; containers go through enter, next_element
 * or next_key, leave and end_list or end_object, with `depth_left_` bounding the nesting. Records
 * match a table of fields, in object or positional array form. Every error carries the line and
 * column reached unless `positions_` is off, and callers run finish() after the top value so
 * trailing text is refused.
 */
#include "core/json_reader.hpp"

#include "core/json_number.hpp"
#include "core/json_writer.hpp"
#include "core/unicode.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace tavrin::core {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_space(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

// Encodes one code point as UTF-8 in one to four bytes; U+00E9 becomes 0xC3 0xA9 (0xC0 | 0xE9 >>
// 6, then 0x80 | 0x29). parse_escape passes only non-surrogate values up to U+10FFFF.
void append_utf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Whether a character is shown as it is inside a quoted text of an error
// message, or as \u{…}: controls, format characters, separators other than
// the space, unassigned and private-use code points and combining marks are
// shown as escapes.
bool shown_as_is(UChar32 c) {
  // The ordinary space is shown as it is, though its category is a space separator.
  if (c == ' ') return true;
  switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_SPACE_SEPARATOR:
      return false;
    default:
      return !u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND);
  }
}

// `text` in double quotes for an error message.
std::string quote_for_message(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out = "\"";
  int32_t i = 0;
  const auto n = static_cast<int32_t>(text.size());
  while (i < n) {
    const int32_t start = i;
    UChar32 c;
    // Reads one code point and moves `i` past it; an ill-formed sequence yields U+FFFD.
    U8_NEXT_OR_FFFD(reinterpret_cast<const uint8_t*>(text.data()), i, n, c);
    switch (c) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      case 0: out += "\\0"; continue;
      default: break;
    }
    if (shown_as_is(c)) {
      out.append(text.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
      continue;
    }
    std::string digits;
    for (auto v = static_cast<uint32_t>(c); v != 0 || digits.empty(); v >>= 4) digits.insert(digits.begin(), hex[v & 0xF]);
    out += "\\u{" + digits + "}";
  }
  out += '"';
  return out;
}

std::string found_integer(std::string_view digits) { return "integer `" + std::string(digits) + "`"; }

std::string found_float(double value) { return "floating point `" + format_shortest_double(value) + "`"; }

// Names in backticks: one as it is, two joined by "or", three or more as "one of `a`, `b`, `c`".
std::string one_of(std::span<const std::string_view> names) {
  auto tick = [](std::string_view name) { return "`" + std::string(name) + "`"; };
  if (names.size() == 1) return tick(names[0]);
  if (names.size() == 2) return tick(names[0]) + " or " + tick(names[1]);
  std::string out = "one of ";
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += tick(names[i]);
  }
  return out;
}

// The power of ten of a number literal's leading digit, roughly: positive for
// a magnitude of at least 1, else zero or negative. Tells overflow from
// underflow when a literal does not fit a double.
long long magnitude(std::string_view literal) {
  // Counts integer digits from the first nonzero one, or the zeros after the point when the
  // integer part is zero, and adds the exponent: "12e3" gives 5, "0.001e2" gives 0, "1e-400" gives
  // -399. The exponent is capped so a long digit run cannot overflow.
  if (!literal.empty() && literal.front() == '-') literal.remove_prefix(1);
  size_t i = 0;
  long long integer_digits = 0;
  bool nonzero = false;
  long long leading_fraction_zeros = 0;
  for (; i < literal.size() && is_digit(literal[i]); ++i) {
    if (literal[i] != '0') nonzero = true;
    if (nonzero) ++integer_digits;
  }
  if (i < literal.size() && literal[i] == '.') {
    for (++i; i < literal.size() && is_digit(literal[i]); ++i) {
      if (!nonzero && literal[i] == '0') ++leading_fraction_zeros;
      else nonzero = true;
    }
  }
  long long exponent = 0;
  if (i < literal.size() && (literal[i] == 'e' || literal[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < literal.size() && (literal[i] == '+' || literal[i] == '-')) negative = literal[i++] == '-';
    // Only digits can remain here, since parse_number has already checked the literal.
    for (; i < literal.size(); ++i) exponent = std::min(exponent * 10 + (literal[i] - '0'), 1'000'000'000'000LL);
    if (negative) exponent = -exponent;
  }
  return (integer_digits > 0 ? integer_digits : -leading_fraction_zeros) + exponent;
}

}  // namespace

JsonReader::JsonReader(std::string_view text) : text_(text) {}

// Reads the compact text written from `value`, kept in `owned_`; messages from such a reader carry
// no line or column.
JsonReader::JsonReader(const nlohmann::json& value, int) : owned_(write_json_compact(value)), text_(owned_), positions_(false) {}

// A reader at a saved mark, with the same text view and nesting budget; for a reader built from a
// value that text lives in `whole`'s `owned_`, so `whole` must outlive the new reader.
JsonReader::JsonReader(const JsonReader& whole, Mark mark)
    : text_(whole.text_), pos_(mark.offset), depth_left_(mark.depth_left), positions_(whole.positions_) {}

JsonReader JsonReader::reader_at(Mark mark) const { return JsonReader(*this, mark); }

std::string JsonReader::error(std::string_view message) const { return message_at(pos_, message); }

std::string JsonReader::message_at(std::size_t offset, std::string_view message) const {
  std::string out(message);
  if (!positions_) return out;
  const std::string_view read = text_.substr(0, std::min(offset, text_.size()));
  const auto lines = static_cast<std::size_t>(std::count(read.begin(), read.end(), '\n'));
  const std::size_t last_break = read.rfind('\n');
  const std::size_t read_on_line = last_break == std::string_view::npos ? read.size() : read.size() - last_break - 1;
  // Nothing read yet on this line: reading stands at its first column.
  const std::size_t column = std::max<std::size_t>(read_on_line, 1);
  out += " at line " + std::to_string(lines + 1) + " column " + std::to_string(column);
  return out;
}

// Reports at the current position, that is, after everything already taken.
std::unexpected<std::string> JsonReader::fail_here(std::string_view message) const { return fail(error(message)); }

// For problems with the next byte: the position takes that byte in.
std::unexpected<std::string> JsonReader::fail_at_next(std::string_view message) const {
  // With "[1 2]" stopped before the 2 at offset 3, the message names column 4, the 2 itself.
  return fail(message_at(pos_ + 1, message));
}

// Moves `pos_` past JSON white space for good, then shows the next byte without taking it; none at
// the end of the text.
std::optional<char> JsonReader::peek_past_space() {
  while (pos_ < text_.size() && is_space(text_[pos_])) ++pos_;
  if (pos_ == text_.size()) return std::nullopt;
  return text_[pos_];
}

// The value at the current position is not what `expected` names: reads a
// scalar to say what it is, and reports where it ends (before a container).
std::unexpected<std::string> JsonReader::invalid_type(std::string_view expected) {
  // A scalar is taken whole, so the message stands after it: read_bool on "12" reports "invalid
  // type: integer `12`, expected a boolean" at column 2. A malformed scalar reports its own syntax
  // error instead.
  std::string found;
  const char c = pos_ < text_.size() ? text_[pos_] : '\0';
  switch (c) {
    case 'n':
      ++pos_;
      if (auto r = parse_literal("ull"); !r) return fail(std::move(r.error()));
      found = "null";
      break;
    case 't':
    case 'f':
      ++pos_;
      if (auto r = parse_literal(c == 't' ? "rue" : "alse"); !r) return fail(std::move(r.error()));
      found = c == 't' ? "boolean `true`" : "boolean `false`";
      break;
    case '"': {
      ++pos_;
      auto s = parse_string();
      if (!s) return fail(std::move(s.error()));
      found = "string " + quote_for_message(*s);
      break;
    }
    case '[':
      found = "sequence";
      break;
    case '{':
      found = "map";
      break;
    default: {
      // A byte that starts no JSON value at all.
      if (c != '-' && !is_digit(c)) return fail_at_next("expected value");
      auto number = parse_number();
      if (!number) return fail(std::move(number.error()));
      switch (number->kind) {
        case Number::Kind::unsigned_integer: found = found_integer(std::to_string(number->u)); break;
        case Number::Kind::negative_integer: found = found_integer(std::to_string(number->i)); break;
        case Number::Kind::floating: found = found_float(number->f); break;
      }
    }
  }
  return fail_here("invalid type: " + found + ", expected " + std::string(expected));
}

Result<void> JsonReader::parse_literal(std::string_view rest) {
  // The first letter is already taken. A wrong byte is taken before reporting, so the column
  // points at it; "nul" at the end of the text fails with EOF.
  for (char expected : rest) {
    if (pos_ == text_.size()) return fail_here("EOF while parsing a value");
    if (text_[pos_++] != expected) return fail_here("expected ident");
  }
  return {};
}

// At a '-' or a digit.
Result<JsonReader::Number> JsonReader::parse_number() {
  // Checks the grammar first: no zero followed by more digits ("01" fails at the 1), at least one
  // digit after a point and after an exponent sign. Literals with neither fraction nor exponent
  // become integers when they fit, all others a double.
  const size_t start = pos_;
  const bool negative = text_[pos_] == '-';
  if (negative) ++pos_;
  if (pos_ == text_.size()) return fail_here("EOF while parsing a value");
  const char first = text_[pos_++];
  if (first == '0') {
    if (pos_ < text_.size() && is_digit(text_[pos_])) return fail_at_next("invalid number");
  } else if (is_digit(first)) {
    while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
  } else {
    return fail_here("invalid number");
  }
  const size_t integer_end = pos_;
  bool integer = true;
  if (pos_ < text_.size() && text_[pos_] == '.') {
    ++pos_;
    const size_t digits = pos_;
    while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
    // The message tells the end of the text apart from a byte that is not a digit.
    if (pos_ == digits) return fail_at_next(pos_ < text_.size() ? "invalid number" : "EOF while parsing a value");
    integer = false;
  }
  if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
    ++pos_;
    if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
    if (pos_ == text_.size()) return fail_here("EOF while parsing a value");
    if (!is_digit(text_[pos_++])) return fail_here("invalid number");
    while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
    integer = false;
  }

  Number number{Number::Kind::floating};
  if (integer) {
    const size_t digits_start = negative ? start + 1 : start;
    std::uint64_t magnitude_value = 0;
    // from_chars fails past 2^64 - 1, and the literal then reads as a double: 18446744073709551616
    // becomes 1.8446744073709552e19.
    const auto parsed = std::from_chars(text_.data() + digits_start, text_.data() + integer_end, magnitude_value);
    if (parsed.ec == std::errc{}) {
      // "-0" and negatives beyond the 64-bit range read as floating point.
      if (!negative) {
        number.kind = Number::Kind::unsigned_integer;
        number.u = magnitude_value;
        return number;
      }
      // The bound admits -2^63: 0 - 2^63 wraps to 2^63 in unsigned arithmetic, and the conversion
      // to int64 yields -9223372036854775808 exactly.
      if (magnitude_value != 0 && magnitude_value <= (std::uint64_t{1} << 63)) {
        number.kind = Number::Kind::negative_integer;
        number.i = static_cast<std::int64_t>(0 - magnitude_value);
        return number;
      }
    }
  }
  const std::string_view literal = text_.substr(start, pos_ - start);
  const auto parsed = std::from_chars(literal.data(), literal.data() + literal.size(), number.f);
  // from_chars reports out of range for literals both too large and too small; magnitude() tells
  // them apart, so "1e400" fails and "-1e-400" reads as -0.0.
  if (parsed.ec == std::errc::result_out_of_range) {
    if (magnitude(literal) > 0) return fail_here("number out of range");
    number.f = negative ? -0.0 : 0.0;
  } else if (std::isinf(number.f)) {
    return fail_here("number out of range");
  }
  return number;
}

Result<JsonReader::Number> JsonReader::read_number(std::string_view expected) {
  // Skips white space; anything but a '-' or a digit is named by invalid_type against `expected`.
  const auto c = peek_past_space();
  if (!c) return fail_at_next("EOF while parsing a value");
  if (*c != '-' && !is_digit(*c)) return invalid_type(expected);
  return parse_number();
}

// `name` serves as the expected text in messages. Integers outside T's range are invalid values,
// floating literals invalid types even when whole: for u8, "256" gives "invalid value: integer
// `256`, expected u8" and "1.0" gives "invalid type: floating point `1.0`, expected u8".
template <typename T>
Result<T> JsonReader::read_integer(std::string_view name) {
  auto number = read_number(name);
  if (!number) return fail(std::move(number.error()));
  switch (number->kind) {
    case Number::Kind::unsigned_integer:
      if (number->u <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return static_cast<T>(number->u);
      return fail_here("invalid value: " + found_integer(std::to_string(number->u)) + ", expected " + std::string(name));
    case Number::Kind::negative_integer:
      // A negative literal can only fit a signed T; for i32 the lower bound is -2147483648.
      if constexpr (std::is_signed_v<T>) {
        if (number->i >= static_cast<std::int64_t>(std::numeric_limits<T>::min())) return static_cast<T>(number->i);
      }
      return fail_here("invalid value: " + found_integer(std::to_string(number->i)) + ", expected " + std::string(name));
    case Number::Kind::floating:
      break;
  }
  return fail_here("invalid type: " + found_float(number->f) + ", expected " + std::string(name));
}

Result<bool> JsonReader::read_bool() {
  const auto c = peek_past_space();
  if (!c) return fail_at_next("EOF while parsing a value");
  if (*c == 't' || *c == 'f') {
    ++pos_;
    if (auto r = parse_literal(*c == 't' ? "rue" : "alse"); !r) return fail(std::move(r.error()));
    return *c == 't';
  }
  return invalid_type("a boolean");
}

Result<std::string> JsonReader::read_string() {
  const auto c = peek_past_space();
  if (!c) return fail_at_next("EOF while parsing a value");
  if (*c != '"') return invalid_type("a string");
  ++pos_;
  return parse_string();
}

Result<double> JsonReader::read_f64() {
  auto number = read_number("f64");
  if (!number) return fail(std::move(number.error()));
  switch (number->kind) {
    // Integer literals convert to a double, which holds them exactly only up to 2^53.
    case Number::Kind::unsigned_integer: return static_cast<double>(number->u);
    case Number::Kind::negative_integer: return static_cast<double>(number->i);
    case Number::Kind::floating: break;
  }
  return number->f;
}

Result<std::uint8_t> JsonReader::read_u8() { return read_integer<std::uint8_t>("u8"); }
Result<std::uint16_t> JsonReader::read_u16() { return read_integer<std::uint16_t>("u16"); }
Result<std::uint32_t> JsonReader::read_u32() { return read_integer<std::uint32_t>("u32"); }
Result<std::uint64_t> JsonReader::read_u64() { return read_integer<std::uint64_t>("u64"); }
// A usize is read as 64 bits; only the name in messages differs from u64.
Result<std::uint64_t> JsonReader::read_usize() { return read_integer<std::uint64_t>("usize"); }
Result<std::int32_t> JsonReader::read_i32() { return read_integer<std::int32_t>("i32"); }
Result<std::int64_t> JsonReader::read_i64() { return read_integer<std::int64_t>("i64"); }

Result<bool> JsonReader::read_null() {
  // Takes nothing and returns false unless the next byte is 'n', end of text included, so the
  // caller can then read the value as something else; a malformed "null" is an error.
  const auto c = peek_past_space();
  if (c != 'n') return false;
  ++pos_;
  if (auto r = parse_literal("ull"); !r) return fail(std::move(r.error()));
  return true;
}

Result<void> JsonReader::read_unit(std::string_view expected) {
  const auto c = peek_past_space();
  if (!c) return fail_at_next("EOF while parsing a value");
  if (*c != 'n') return invalid_type(expected);
  ++pos_;
  return parse_literal("ull");
}

// Skips white space as a side effect.
std::optional<char> JsonReader::peek() { return peek_past_space(); }

// After the opening quote; ends after the closing quote.
Result<std::string> JsonReader::parse_string() {
  // Copies runs of plain bytes in one step and checks UTF-8 once over the whole result, so raw
  // bytes and decoded escapes are checked alike. Each stop byte is taken before any error, so the
  // column includes it.
  std::string out;
  size_t start = pos_;
  for (;;) {
    while (pos_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[pos_]);
      if (c == '"' || c == '\\' || c < 0x20) break;
      ++pos_;
    }
    // An unterminated string reports at the end of the text.
    if (pos_ == text_.size()) return fail_here("EOF while parsing a string");
    const char c = text_[pos_];
    out.append(text_.substr(start, pos_ - start));
    ++pos_;
    if (c == '"') break;
    if (c != '\\') return fail_here("control character (\\u0000-\\u001F) found while parsing a string");
    if (auto r = parse_escape(out); !r) return fail(std::move(r.error()));
    start = pos_;
  }
  // Reported after the closing quote, since the check runs on the finished string.
  if (!is_valid_utf8(out)) return fail_here("invalid unicode code point");
  return out;
}

Result<std::uint16_t> JsonReader::parse_hex4() {
  // Four hex digits, either case; from_chars must consume all four. With fewer than four bytes
  // left the position moves to the end for the EOF message; otherwise it moves past the four even
  // when they are bad. "00e9" gives 0xE9.
  if (text_.size() - pos_ < 4) {
    pos_ = text_.size();
    return fail_here("EOF while parsing a string");
  }
  std::uint16_t value = 0;
  const auto parsed = std::from_chars(text_.data() + pos_, text_.data() + pos_ + 4, value, 16);
  const bool hex = parsed.ptr == text_.data() + pos_ + 4 && text_[pos_] != '-' && text_[pos_] != '+';
  pos_ += 4;
  if (!hex) return fail_here("invalid escape");
  return value;
}

// After the backslash.
Result<void> JsonReader::parse_escape(std::string& out) {
  if (pos_ == text_.size()) return fail_here("EOF while parsing a string");
  switch (text_[pos_++]) {
    case '"': out += '"'; return {};
    case '\\': out += '\\'; return {};
    case '/': out += '/'; return {};
    case 'b': out += '\b'; return {};
    case 'f': out += '\f'; return {};
    case 'n': out += '\n'; return {};
    case 'r': out += '\r'; return {};
    case 't': out += '\t'; return {};
    case 'u': break;
    default: return fail_here("invalid escape");
  }
  auto first = parse_hex4();
  if (!first) return fail(std::move(first.error()));
  // A low surrogate cannot begin a pair.
  if (*first >= 0xDC00 && *first <= 0xDFFF) return fail_here("lone leading surrogate in hex escape");
  if (*first < 0xD800 || *first > 0xDBFF) {
    append_utf8(out, *first);
    return {};
  }
  for (char expected : {'\\', 'u'}) {
    if (pos_ == text_.size()) return fail_here("EOF while parsing a string");
    if (text_[pos_++] != expected) return fail_here("unexpected end of hex escape");
  }
  auto second = parse_hex4();
  if (!second) return fail(std::move(second.error()));
  if (*second < 0xDC00 || *second > 0xDFFF) return fail_here("lone leading surrogate in hex escape");
  append_utf8(out, 0x10000 + ((static_cast<std::uint32_t>(*first) - 0xD800) << 10) + (*second - 0xDC00u));
  return {};
}

// At a '[' or '{': takes it, one level deeper.
Result<void> JsonReader::enter() {
  // The count drops before the test, so starting from d at most d - 1 containers can be open at
  // once.
  if (--depth_left_ == 0) return fail_at_next("recursion limit exceeded");
  ++pos_;
  return {};
}

// Whether another item of a list or object follows: takes the separating
// comma, stops before the item, or before `close` when none follows.
Result<bool> JsonReader::next_item(bool& first, char close, std::string_view eof_text,
                                   std::string_view expected_text) {
  // `first` lets the first item in without a comma and every later one only after a comma: "[1 2]"
  // fails with the expected text, "[1,]" with trailing comma. A leading comma in "[,1]" passes
  // here and fails when the item is read.
  auto c = peek_past_space();
  if (!c) return fail_at_next(eof_text);
  if (*c == close) return false;
  if (*c == ',' && !first) {
    ++pos_;
    c = peek_past_space();
  } else if (first) {
    first = false;
  } else {
    return fail_at_next(expected_text);
  }
  if (!c) return fail_at_next("EOF while parsing a value");
  if (*c == close) return fail_at_next("trailing comma");
  return true;
}

// Whether another element follows; stops before the closing ']'.
Result<bool> JsonReader::next_element(bool& first) {
  return next_item(first, ']', "EOF while parsing a list", "expected `,` or `]`");
}

// The next key, or none before the closing '}'.
Result<std::optional<std::string>> JsonReader::next_key(bool& first) {
  auto more = next_item(first, '}', "EOF while parsing an object", "expected `,` or `}`");
  if (!more) return fail(std::move(more.error()));
  if (!*more) return std::nullopt;
  // {1:2} fails here with "key must be a string".
  if (peek_past_space() != '"') return fail_at_next("key must be a string");
  ++pos_;
  auto key = parse_string();
  if (!key) return fail(std::move(key.error()));
  return std::optional<std::string>(std::move(*key));
}

Result<void> JsonReader::expect_colon() {
  const auto c = peek_past_space();
  if (!c) return fail_at_next("EOF while parsing an object");
  if (*c != ':') return fail_at_next("expected `:`");
  ++pos_;
  return {};
}

Result<void> JsonReader::end_list() {
  // Usually reached at the ']'. After a positional record has read all its fields, surplus
  // elements land here too: "[1,2,3]" for two fields gives trailing characters, "[1,2,]" trailing
  // comma.
  auto c = peek_past_space();
  if (!c) return fail_at_next("EOF while parsing a list");
  if (*c == ']') {
    ++pos_;
    return {};
  }
  if (*c == ',') {
    ++pos_;
    c = peek_past_space();
    if (c == ']') return fail_at_next("trailing comma");
  }
  return fail_at_next("trailing characters");
}

Result<void> JsonReader::end_object() {
  const auto c = peek_past_space();
  if (!c) return fail_at_next("EOF while parsing an object");
  if (*c == '}') {
    ++pos_;
    return {};
  }
  if (*c == ',') return fail_at_next("trailing comma");
  return fail_at_next("trailing characters");
}

// A record error found between values is reported after the white space
// that follows, and after the record's closing bracket when that comes next.
void JsonReader::close_for_error(char close) {
  if (peek_past_space() == close) ++pos_;
}

Result<void> JsonReader::read_any(nlohmann::json* out) {
  // With `out` null the value is only checked and skipped. Numbers are stored by kind as unsigned,
  // signed or floating JSON numbers.
  const auto c = peek_past_space();
  if (!c) return fail_at_next("EOF while parsing a value");
  switch (*c) {
    case 'n':
      ++pos_;
      if (out) *out = nullptr;
      return parse_literal("ull");
    case 't':
    case 'f':
      ++pos_;
      if (out) *out = *c == 't';
      return parse_literal(*c == 't' ? "rue" : "alse");
    case '"': {
      ++pos_;
      auto s = parse_string();
      if (!s) return fail(std::move(s.error()));
      if (out) *out = std::move(*s);
      return {};
    }
    case '[': {
      if (auto r = enter(); !r) return r;
      if (out) *out = nlohmann::json::array();
      bool first = true;
      for (;;) {
        auto more = next_element(first);
        if (!more) return fail(std::move(more.error()));
        if (!*more) break;
        nlohmann::json element;
        if (auto r = read_any(out ? &element : nullptr); !r) return r;
        if (out) out->push_back(std::move(element));
      }
      leave();
      return end_list();
    }
    case '{': {
      if (auto r = enter(); !r) return r;
      if (out) *out = nlohmann::json::object();
      bool first = true;
      for (;;) {
        auto key = next_key(first);
        if (!key) return fail(std::move(key.error()));
        if (!*key) break;
        if (auto r = expect_colon(); !r) return r;
        nlohmann::json member;
        if (auto r = read_any(out ? &member : nullptr); !r) return r;
        // A repeated key replaces the earlier member.
        if (out) (*out)[**key] = std::move(member);
      }
      leave();
      return end_object();
    }
    default:
      if (*c != '-' && !is_digit(*c)) return fail_at_next("expected value");
      auto number = parse_number();
      if (!number) return fail(std::move(number.error()));
      if (out) {
        switch (number->kind) {
          case Number::Kind::unsigned_integer: *out = number->u; break;
          case Number::Kind::negative_integer: *out = number->i; break;
          case Number::Kind::floating: *out = number->f; break;
        }
      }
      return {};
  }
}

Result<void> JsonReader::skip_value() { return read_any(nullptr); }

// Reads one value into a json; nothing after it is checked until finish().
Result<nlohmann::json> JsonReader::read_value() {
  nlohmann::json value;
  if (auto r = read_any(&value); !r) return fail(std::move(r.error()));
  return value;
}

// `element` is called before each element and must read exactly that one value from the reader it
// gets; its error ends the list.
Result<void> JsonReader::read_list(const std::function<Result<void>(JsonReader&)>& element, std::string_view expected) {
  const auto c = peek_past_space();
  if (!c) return fail_at_next("EOF while parsing a value");
  if (*c != '[') return invalid_type(expected);
  if (auto r = enter(); !r) return r;
  bool first = true;
  for (;;) {
    auto more = next_element(first);
    if (!more) return fail(std::move(more.error()));
    if (!*more) break;
    if (auto r = element(*this); !r) return r;
  }
  leave();
  return end_list();
}

// As read_list, but `entry` gets each key and reads the value after its colon.
Result<void> JsonReader::read_map(const std::function<Result<void>(std::string key, JsonReader&)>& entry,
                                  std::string_view expected) {
  const auto c = peek_past_space();
  if (!c) return fail_at_next("EOF while parsing a value");
  if (*c != '{') return invalid_type(expected);
  if (auto r = enter(); !r) return r;
  bool first = true;
  for (;;) {
    auto key = next_key(first);
    if (!key) return fail(std::move(key.error()));
    if (!*key) break;
    if (auto r = expect_colon(); !r) return r;
    if (auto r = entry(std::move(**key), *this); !r) return r;
  }
  leave();
  return end_object();
}

// Accepts a record as an object keyed by field names or as an array holding the fields in the
// order of `fields`.
Result<void> JsonReader::read_record(std::string_view type_name, std::initializer_list<JsonField> fields) {
  const std::span<const JsonField> list(fields.begin(), fields.size());
  const auto c = peek_past_space();
  if (!c) return fail_at_next("EOF while parsing a value");
  if (*c == '{') return read_record_object(list);
  if (*c == '[') return read_record_array(type_name, list);
  return invalid_type("struct " + std::string(type_name));
}

// Unknown keys have their values checked and skipped. A repeated known key is reported right after
// it; missing required fields only after the whole object, past its '}': {"b":1} lacking required
// "a" gives "missing field `a`" at column 7.
Result<void> JsonReader::read_record_object(std::span<const JsonField> fields) {
  if (auto r = enter(); !r) return r;
  std::vector<bool> seen(fields.size());
  bool first = true;
  for (;;) {
    auto key = next_key(first);
    if (!key) return fail(std::move(key.error()));
    if (!*key) break;
    const auto known = std::find_if(fields.begin(), fields.end(), [&](const JsonField& f) { return f.key == **key; });
    if (known == fields.end()) {
      if (auto r = expect_colon(); !r) return r;
      if (auto r = skip_value(); !r) return r;
      continue;
    }
    const auto index = static_cast<size_t>(known - fields.begin());
    if (seen[index]) {
      close_for_error('}');
      return fail_here("duplicate field `" + **key + "`");
    }
    seen[index] = true;
    if (auto r = expect_colon(); !r) return r;
    if (auto r = known->read(*this); !r) return r;
  }
  leave();
  for (size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].required && !seen[i]) {
      close_for_error('}');
      return fail_here("missing field `" + std::string(fields[i].key) + "`");
    }
  }
  return end_object();
}

// Fields are read by position, at most one per field; trailing optional fields may be left out.
// With two required fields "[1]" gives "invalid length 1, expected struct T with 2 elements" for
// type name T; surplus elements are refused by end_list.
Result<void> JsonReader::read_record_array(std::string_view type_name, std::span<const JsonField> fields) {
  if (auto r = enter(); !r) return r;
  bool first = true;
  size_t count = 0;
  for (; count < fields.size(); ++count) {
    auto more = next_element(first);
    if (!more) return fail(std::move(more.error()));
    if (!*more) break;
    if (auto r = fields[count].read(*this); !r) return r;
  }
  leave();
  const bool required_missing =
      std::any_of(fields.begin() + static_cast<std::ptrdiff_t>(count), fields.end(), [](const JsonField& f) { return f.required; });
  if (required_missing) {
    close_for_error(']');
    return fail_here("invalid length " + std::to_string(count) + ", expected struct " + std::string(type_name) + " with " +
                     std::to_string(fields.size()) + " elements");
  }
  return end_list();
}

Result<std::size_t> JsonReader::match_variant(const std::string& name, std::span<const std::string_view> names) const {
  // Returns the index of `name` in `names`; an unknown name gets every variant listed through
  // one_of.
  const auto found = std::find(names.begin(), names.end(), name);
  if (found != names.end()) return static_cast<std::size_t>(found - names.begin());
  if (names.empty()) return fail_here("unknown variant `" + name + "`, there are no variants");
  return fail_here("unknown variant `" + name + "`, expected " + one_of(names));
}

Result<std::size_t> JsonReader::read_variant(std::string_view type_name, std::span<const std::string_view> names) {
  // A unit variant is either its name as a string or a one-key object whose value is null; the
  // result indexes `names`.
  auto c = peek_past_space();
  if (!c) return fail_at_next("EOF while parsing a value");
  if (*c == '"') {
    ++pos_;
    auto name = parse_string();
    if (!name) return fail(std::move(name.error()));
    return match_variant(*name, names);
  }
  if (*c != '{') return invalid_type("enum " + std::string(type_name));

  // The one-key object form: {"name": null}.
  if (auto r = enter(); !r) return fail(std::move(r.error()));
  c = peek_past_space();
  if (!c) return fail_at_next("EOF while parsing a value");
  if (*c != '"') return invalid_type("variant identifier");
  ++pos_;
  auto name = parse_string();
  if (!name) return fail(std::move(name.error()));
  auto index = match_variant(*name, names);
  if (!index) return index;
  if (auto r = expect_colon(); !r) return fail(std::move(r.error()));
  c = peek_past_space();
  if (!c) return fail_at_next("EOF while parsing a value");
  if (*c != 'n') return invalid_type("unit");
  ++pos_;
  if (auto r = parse_literal("ull"); !r) return fail(std::move(r.error()));
  leave();
  // Only the closing '}' may follow; a second key gives "expected value".
  c = peek_past_space();
  if (!c) return fail_here("EOF while parsing an object");
  if (*c != '}') return fail_here("expected value");
  ++pos_;
  return index;
}

Result<std::int32_t> JsonReader::parse_i32_key(std::string_view key) const {
  // Keys standing for i32 values: an optional '-' and decimal digits without a leading zero, so
  // "007" and "+1" are refused; "2147483648" passes the form test and fails the range test.
  std::string_view digits = key;
  if (digits.starts_with('-')) digits.remove_prefix(1);
  const bool decimal = !digits.empty() && std::all_of(digits.begin(), digits.end(), is_digit) &&
                       (digits.size() == 1 || digits.front() != '0');
  if (!decimal) return fail_here("invalid value: expected key to be a number in quotes");
  std::int32_t value = 0;
  const auto parsed = std::from_chars(key.data(), key.data() + key.size(), value);
  if (parsed.ec != std::errc{}) return fail_here("invalid value: integer `" + std::string(key) + "`, expected i32");
  return value;
}

Result<void> JsonReader::finish() {
  // Only white space may follow the value.
  if (peek_past_space()) return fail_at_next("trailing characters");
  return {};
}

namespace {

// Stores a successful read in `out`.
template <typename T, typename U>
Result<void> assign(Result<T> read, U& out) {
  // On failure `out` keeps its old value.
  if (!read) return fail(std::move(read.error()));
  out = std::move(*read);
  return {};
}

}  // namespace

Result<void> read_json(JsonReader& in, bool& out) { return assign(in.read_bool(), out); }
Result<void> read_json(JsonReader& in, std::string& out) { return assign(in.read_string(), out); }
Result<void> read_json(JsonReader& in, double& out) { return assign(in.read_f64(), out); }
Result<void> read_json(JsonReader& in, std::uint8_t& out) { return assign(in.read_u8(), out); }
Result<void> read_json(JsonReader& in, std::uint16_t& out) { return assign(in.read_u16(), out); }
Result<void> read_json(JsonReader& in, std::uint32_t& out) { return assign(in.read_u32(), out); }
Result<void> read_json(JsonReader& in, std::uint64_t& out) { return assign(in.read_u64(), out); }
Result<void> read_json(JsonReader& in, std::int32_t& out) { return assign(in.read_i32(), out); }
Result<void> read_json(JsonReader& in, std::int64_t& out) { return assign(in.read_i64(), out); }

// The whole text must be one value with only white space after it.
Result<nlohmann::json> parse_json(std::string_view text) {
  JsonReader in(text);
  auto value = in.read_value();
  if (!value) return value;
  if (auto end = in.finish(); !end) return fail(std::move(end.error()));
  return value;
}

}  // namespace tavrin::core

/*
 * Implements UTF-8 helpers on top of ICU's U8_NEXT and U8_PREV macros. Each scan walks int32_t
 * byte offsets and treats a negative character as an ill-formed sequence: trimming and validation
 * stop there, while next_code_point and decode_utf8_lossy substitute U+FFFD. Lower-casing converts
 * through icu::UnicodeString. The ASCII comparison and the byte-order-mark stripping work on raw
 * bytes only.
 */
#include "core/unicode.hpp"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/locid.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace tavrin::core {

namespace {

// The character at byte `i`, advancing `i`; negative for an ill-formed sequence.
UChar32 next_char(std::string_view s, int32_t& i) {
  UChar32 c;
  // U8_NEXT moves i past the whole sequence, even an ill-formed one, so callers that loop on i
  // always make progress.
  U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), i, static_cast<int32_t>(s.size()), c);
  return c;
}

// The character that ends before byte `i`, moving `i` back; negative for an ill-formed sequence.
UChar32 previous_char(std::string_view s, int32_t& i) {
  UChar32 c;
  U8_PREV(reinterpret_cast<const uint8_t*>(s.data()), 0, i, c);
  return c;
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

char32_t next_code_point(std::string_view text, std::size_t& at) {
  auto i = static_cast<int32_t>(at);
  const UChar32 c = next_char(text, i);
  at = static_cast<std::size_t>(i);
  // For example, a lone lead byte at the end of the text gives a negative c, so this returns
  // U+FFFD and `at` moves forward by one.
  return c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
}

bool is_white_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }

std::string_view trim_white_space(std::string_view text) {
  int32_t begin = 0;
  const auto end_of_text = static_cast<int32_t>(text.size());
  while (begin < end_of_text) {
    int32_t next = begin;
    UChar32 c = next_char(text, next);
    // Trimming stops at the first ill-formed sequence, so bytes that fail to decode are kept as
    // content and never removed as white space.
    if (c < 0 || !is_white_space(static_cast<char32_t>(c))) break;
    begin = next;
  }
  int32_t end = end_of_text;
  // Bounding the backward scan by begin keeps the two scans from crossing, so text that is all
  // white space yields an empty view.
  while (end > begin) {
    int32_t previous = end;
    UChar32 c = previous_char(text, previous);
    if (c < 0 || !is_white_space(static_cast<char32_t>(c))) break;
    end = previous;
  }
  return text.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin));
}

bool is_blank(std::string_view text) { return trim_white_space(text).empty(); }

bool is_valid_utf8(std::string_view bytes) {
  int32_t i = 0;
  const auto n = static_cast<int32_t>(bytes.size());
  while (i < n) {
    if (next_char(bytes, i) < 0) return false;
  }
  return true;
}

std::string decode_utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  int32_t i = 0;
  const auto n = static_cast<int32_t>(bytes.size());
  while (i < n) {
    const int32_t start = i;
    if (next_char(bytes, i) < 0) {
      // These are the three UTF-8 bytes of U+FFFD, appended once for each ill-formed stretch that
      // U8_NEXT skips, so the output can be longer than the input.
      out += "\xEF\xBF\xBD";
    } else {
      out.append(bytes.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
    }
  }
  return out;
}

std::string to_lower(std::string_view text) {
  icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  // The root locale applies no language-specific rules. The mapping may change the length, so the
  // result is built fresh rather than edited in place.
  s.toLower(icu::Locale::getRoot());
  std::string out;
  s.toUTF8String(out);
  return out;
}

bool equals_ignore_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

std::string_view strip_leading_byte_order_marks(std::string_view text) {
  constexpr std::string_view bom = "\xEF\xBB\xBF";
  while (text.starts_with(bom)) text.remove_prefix(bom.size());
  return text;
}

}  // namespace tavrin::core

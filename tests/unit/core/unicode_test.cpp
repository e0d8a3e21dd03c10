/*
 * Tests the Unicode text helpers: trimming and blank checks by White_Space, lossy UTF-8 decoding
 * and validity, full lower-casing, comparison folding only ASCII letters, and removal of leading
 * byte order marks.
 */
#include "core/unicode.hpp"

#include <gtest/gtest.h>

namespace {

using namespace tavrin::core;

// Only code points with the White_Space property are trimmed, multi-byte ones included. A
// zero-width space stays. Stray ill-formed bytes are kept while the spaces around them go.
TEST(Unicode, TrimsWhiteSpaceAsUnicodeDefinesIt) {
  const struct {
    const char* text;
    const char* trimmed;
  } cases[] = {
      {"  abc  ", "abc"},
      {"\t\n\v\f\r abc\r\n", "abc"},
      {"\xC2\xA0\xE2\x80\x83" "a b" "\xE3\x80\x80\xE2\x80\xA8", "a b"},  // NBSP, em space; ideographic space, line separator
      {"\xE2\x80\x8B" "a", "\xE2\x80\x8B" "a"},                          // zero-width space is not white space
      {"\xC2\x85x\xC2\x85", "x"},                                       // next line
      {" \xFF ", "\xFF"},                                               // ill-formed bytes are kept
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(trim_white_space(c.text), c.trimmed) << c.text;
  // is_blank is true for empty text and for text made only of white space, and false once any
  // other character appears.
  EXPECT_TRUE(is_blank(""));
  EXPECT_TRUE(is_blank(" \t\xE3\x80\x80"));
  EXPECT_FALSE(is_blank(" . "));
}

TEST(Unicode, LossyDecodingReplacesEachMaximalIllFormedSubpart) {
  // r is the three-byte replacement written for each ill-formed subpart.
  const std::string r = "\xEF\xBF\xBD";
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"plain \xC3\xA9 \xF0\x9F\x98\x80", "plain \xC3\xA9 \xF0\x9F\x98\x80"},
      {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64", "a" + r + r + r + "b" + r + "c" + r + r + "d"},
      {"\xC0\xAF", r + r},                  // overlong
      {"\xE0\x80\xAF", r + r + r},          // overlong
      {"\xED\xA0\x80", r + r + r},          // surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
      {"\xF0\x9F\x98", r},                  // truncated at the end
      {"\xFE\xFF", r + r},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_utf8_lossy(c.bytes), c.text);
    // Bytes are valid exactly when lossy decoding leaves them unchanged.
    EXPECT_EQ(is_valid_utf8(c.bytes), c.bytes == c.text);
  }
}

TEST(Unicode, LowerCasesWithTheFullUnicodeMapping) {
  EXPECT_EQ(to_lower("ABC xyz 123"), "abc xyz 123");
  // The Σ at the end maps to the final form, and İ lower-cases to two code points, so the text
  // grows.
  EXPECT_EQ(to_lower("\xC3\x80\xC3\x89\xC3\x8E"), "\xC3\xA0\xC3\xA9\xC3\xAE");          // ÀÉÎ
  EXPECT_EQ(to_lower("\xCE\xA3\xCE\x91\xCE\xA3"), "\xCF\x83\xCE\xB1\xCF\x82");          // ΣΑΣ: final sigma
  EXPECT_EQ(to_lower("\xC4\xB0"), "i\xCC\x87");                                           // İ
}

// Only A-Z and a-z fold. '@' and '`' differ by 0x20 like letters do but are not folded, and texts
// of different length never match.
TEST(Unicode, ComparesIgnoringOnlyAsciiLetterCase) {
  EXPECT_TRUE(equals_ignore_ascii_case("Show.QX", "show.qx"));
  EXPECT_FALSE(equals_ignore_ascii_case("qx", "qxx"));
  EXPECT_FALSE(equals_ignore_ascii_case("\xC3\x89", "\xC3\xA9"));  // É, é
  EXPECT_FALSE(equals_ignore_ascii_case("@", "`"));
}

// Any number of leading marks go. A mark after the text stays, and so do the first two bytes of a
// mark on their own.
TEST(Unicode, StripsAnyNumberOfLeadingByteOrderMarks) {
  EXPECT_EQ(strip_leading_byte_order_marks("\xEF\xBB\xBF\xEF\xBB\xBF{}"), "{}");
  EXPECT_EQ(strip_leading_byte_order_marks("{}\xEF\xBB\xBF"), "{}\xEF\xBB\xBF");
  EXPECT_EQ(strip_leading_byte_order_marks("\xEF\xBB"), "\xEF\xBB");
}

}  // namespace

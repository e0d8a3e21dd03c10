/*
 * Checks the text and source helpers. C strings become UTF-8 text with bad bytes replaced, and
 * sources sort case-insensitively by name. AddressHistory keeps a bounded, oldest-first list of
 * addresses per name and a cap on how many names it holds.
 */
#include "ndi/address_history.hpp"
#include "ndi/ndi_source.hpp"

#include <gtest/gtest.h>

namespace tavrin::ndi {
namespace {

using Names = std::vector<std::string>;

TEST(TextFromCString, NullIsEmptyAndBadBytesBecomeReplacementCharacters) {
  EXPECT_EQ(text_from_c_string(nullptr), "");
  // The lone 0xFF is not valid UTF-8, so it becomes the three bytes of U+FFFD while the text
  // around it stays.
  EXPECT_EQ(text_from_c_string("Cam \xff" "A"), "Cam \xEF\xBF\xBD" "A");
  EXPECT_EQ(bounded_text_from_c_string("abcd", 4), "abcd");
  // The bound counts bytes: five bytes against a bound of four give no text at all, not a cut
  // string.
  EXPECT_EQ(bounded_text_from_c_string("abcde", 4), std::nullopt);
  EXPECT_EQ(bounded_text_from_c_string(nullptr, 4), "");
}

TEST(SortSources, ByLowerCasedNameKeepingTheRuntimesOrderForEqualNames) {
  std::vector<NdiSource> sources{{"cam B", "10.0.0.2:5961"}, {"Cam a", ""}, {"CAM A", "1"}, {"Ärger", ""}, {"b", ""}};
  sort_sources(sources);
  EXPECT_EQ(describe_sources(sources), (Names{"b @ ", "Cam a @ ", "CAM A @ 1", "cam B @ 10.0.0.2:5961", "Ärger @ "}));
}

TEST(AddressHistory, KeepsTheLastFourDistinctAddressesOfANameNewestLast) {
  AddressHistory history(512);
  for (const char* url : {"a", "b", "c", "d", "e"}) history.note({{"cam", url}});
  // A fifth distinct address drops the oldest one, "a".
  EXPECT_EQ(history.addresses("cam"), (Names{"b", "c", "d", "e"}));
  // Noting "c" again moves it to the newest end; empty addresses are not recorded, so "other" gets
  // no history.
  history.note({{"cam", "c"}, {"cam", ""}, {"other", ""}});
  EXPECT_EQ(history.addresses("cam"), (Names{"b", "d", "e", "c"}));
  EXPECT_TRUE(history.addresses("other").empty());
  history.note({});
  EXPECT_EQ(history.addresses("cam"), (Names{"b", "d", "e", "c"}));
}

TEST(AddressHistory, ANewNameBeyondTheLimitReplacesTheNameSeenLongestAgo) {
  AddressHistory history(2);
  history.note({{"one", "1"}});
  history.note({{"two", "2"}});
  history.note({{"one", "1b"}});
  history.note({{"three", "3"}});
  EXPECT_TRUE(history.addresses("two").empty());
  EXPECT_EQ(history.addresses("one"), (Names{"1", "1b"}));
  EXPECT_EQ(history.addresses("three"), Names{"3"});
}

}  // namespace
}  // namespace tavrin::ndi

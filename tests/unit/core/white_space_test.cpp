/*
 * Tests trim_white_space from white_space.hpp: Unicode White_Space goes from both ends, and
 * everything else stays.
 */
#include <gtest/gtest.h>

#include "core/white_space.hpp"

namespace tavrin::core {
namespace {

TEST(TrimWhiteSpace, TrimsUnicodeWhiteSpaceAtBothEnds) {
  const std::vector<std::pair<std::string, std::string>> table = {
      {"  cam.local  ", "cam.local"},
      {"\t192.0.2.7\r\n", "192.0.2.7"},
      {"\u00A0\u2003host\u3000", "host"},
      {"a b", "a b"},
      {"   ", ""},
      {"", ""},
      {"\xFF host \xFF", "\xFF host \xFF"},  // invalid UTF-8 is kept
      {"\u200Bhost", "\u200Bhost"},          // zero-width space is not White_Space
  };
  for (const auto& [text, expected] : table) EXPECT_EQ(trim_white_space(text), expected) << text;
}

}  // namespace
}  // namespace tavrin::core

/*
 * Tests reading a page channel id from text of the form "__CHANNEL__:" followed by a 64-bit
 * decimal, both directly and as a JSON command argument with the reader's error messages.
 */
#include "core/page_channel.hpp"

#include "core/json_reader.hpp"

#include <gtest/gtest.h>

namespace tavrin::core {
namespace {

TEST(PageChannel, ReadsOnlyTheChannelText) {
  // Only the exact, case-sensitive prefix followed by unsigned decimal digits is accepted. There
  // may be no sign, no leading zero except "0" itself and nothing after the digits.
  // 18446744073709551616 is one past the 64-bit maximum and is rejected.
  const std::pair<const char*, std::optional<std::uint64_t>> cases[] = {
      {"__CHANNEL__:0", 0},
      {"__CHANNEL__:41", 41},
      {"__CHANNEL__:18446744073709551615", 18446744073709551615ull},
      {"__CHANNEL__:18446744073709551616", std::nullopt},
      {"__CHANNEL__:", std::nullopt},
      {"__CHANNEL__:07", std::nullopt},
      {"__CHANNEL__:-1", std::nullopt},
      {"__CHANNEL__:+1", std::nullopt},
      {"__CHANNEL__:1 ", std::nullopt},
      {"__channel__:1", std::nullopt},
      {"41", std::nullopt},
  };
  for (const auto& [text, id] : cases) {
    const auto parsed = parse_page_channel(text);
    // Presence is compared first, and the id only when both sides have one.
    EXPECT_EQ(parsed.has_value(), id.has_value()) << text;
    if (parsed && id) {
      EXPECT_EQ(parsed->value, *id) << text;
    }
  }
}

TEST(PageChannel, IsACommandArgumentWithTheReadersErrors) {
  EXPECT_EQ(read_json_value<PageChannelId>(nlohmann::json("__CHANNEL__:9")).value(), PageChannelId{9});
  // A string that is not in the channel form gives an "invalid value" error quoting the text.
  EXPECT_EQ(read_json_value<PageChannelId>(nlohmann::json("9")).error(),
            "invalid value: string \"9\", expected a page channel");
  // A number gives a type error; 13 is the length of "invalid type:", so only that prefix is
  // compared.
  EXPECT_EQ(read_json_value<PageChannelId>(nlohmann::json(9)).error().substr(0, 13), "invalid type:");
}

}  // namespace
}  // namespace tavrin::core

/*
 * Tests parse_whole_number, which accepts only a text that is entirely a signed decimal within 32
 * bits.
 */
#include "core/parse_number.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace tavrin::core {
namespace {

// One optional '+' or '-' is allowed, and leading zeros are accepted. The limits are exactly those
// of int32, written as -2147483647 - 1 because 2147483648 alone does not fit in int. Spaces on
// either side, a doubled sign, a fraction, hex and trailing letters all fail.
TEST(ParseWholeNumber, TakesTheWholeTextWithinThirtyTwoBits) {
  const struct {
    std::string_view text;
    std::optional<std::int32_t> value;
  } cases[] = {
      {"0", 0},
      {"42", 42},
      {"+42", 42},
      {"-42", -42},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"++1", std::nullopt},
      {"12a", std::nullopt},
      {"12 ", std::nullopt},
      {" 12", std::nullopt},
      {"1.5", std::nullopt},
      {"0x10", std::nullopt},
  };
  // The quotes in the message make the empty and space-padded cases visible.
  for (const auto& c : cases) EXPECT_EQ(parse_whole_number(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace tavrin::core

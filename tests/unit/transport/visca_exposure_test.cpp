/*
 * Tests the VISCA exposure helpers: labels for shutter codes 9 to 34 and exposure-time codes 0 to
 * 11, an em dash for any other code, and an ISO step of a third of a stop within 100..6400,
 * rounded to the nearest hundred.
 */
#include <gtest/gtest.h>

#include <limits>

#include "transport/visca/visca_exposure.hpp"

namespace tavrin::transport {
namespace {

TEST(ViscaLabels, ShutterCodesNineToThirtyFour) {
  EXPECT_EQ(visca_shutter_label(9), "1/8000");
  EXPECT_EQ(visca_shutter_label(28), "1/100");
  EXPECT_EQ(visca_shutter_label(30), "1/60");
  EXPECT_EQ(visca_shutter_label(34), "1/25");
  EXPECT_EQ(visca_shutter_label(8), "\u2014");
  EXPECT_EQ(visca_shutter_label(35), "\u2014");
  EXPECT_EQ(visca_shutter_label(0), "\u2014");
  // The table lists codes in order from 9 and must agree with the single-code lookup for every
  // entry.
  const auto table = visca_shutter_labels();
  ASSERT_EQ(table.size(), 26u);
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].code, 9 + i);
    EXPECT_EQ(visca_shutter_label(table[i].code), table[i].label);
  }
}

TEST(ViscaLabels, ExposureTimeCodesZeroToEleven) {
  const char* expected[] = {"1", "1/2", "1/3", "1/5", "1/8", "1/10", "1/15", "1/20", "1/25", "1/50", "1/100", "1/200"};
  for (std::uint8_t code = 0; code < 12; ++code) EXPECT_EQ(visca_exposure_time_label(code), expected[code]);
  EXPECT_EQ(visca_exposure_time_label(12), "\u2014");
  EXPECT_EQ(visca_exposure_time_label(255), "\u2014");
}

TEST(IsoStep, MovesAThirdOfAStopOrOneHundred) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  // When the third-stop result rounds back to the starting value the step becomes a hundred;
  // results stay within 100 and 6400, values below 100 count from 100, and int max gives 6400 and
  // int min gives 100 in either direction.
  const std::vector<std::tuple<int, IsoDirection, int>> table = {
      {100, IsoDirection::Up, 200},      // 126 rounds back to 100: one hundred instead
      {800, IsoDirection::Up, 1000},     // 1008
      {6400, IsoDirection::Up, 6400},
      {100, IsoDirection::Down, 100},
      {6400, IsoDirection::Down, 5100},  // 5079.7
      {150, IsoDirection::Up, 300},      // 189 and 150 both round to 200
      {1000, IsoDirection::Down, 800},   // 793.7
      {50, IsoDirection::Up, 200},       // counted from 100
      {-500, IsoDirection::Down, 100},
      {kMax, IsoDirection::Up, 6400},
      {kMax, IsoDirection::Down, 6400},
      {kMin, IsoDirection::Down, 100},
      {kMin, IsoDirection::Up, 100},
  };
  for (const auto& [iso, direction, expected] : table)
    EXPECT_EQ(step_iso_third_stop(iso, direction), expected)
        << iso << (direction == IsoDirection::Up ? " up" : " down");
}

}  // namespace
}  // namespace tavrin::transport

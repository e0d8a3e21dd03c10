/*
 * Tests how a drive direction name maps to a unit vector, to Panasonic AW pan/tilt speeds and to a
 * VISCA direction index. A name that differs only in case, like "Up", or an empty name, is handled
 * as "stop".
 */
#include "channel/planning/drive_directions.hpp"

#include <gtest/gtest.h>

namespace tavrin::channel {
namespace {

TEST(DriveDirections, EveryNameInEveryProtocol) {
  struct Case {
    const char* name;
    std::pair<double, double> vector;
    std::pair<std::int32_t, std::int32_t> aw;  // at pan 10, tilt 20
    int visca;
  };
  // The AW speeds centre on 50, with pan 10 and tilt 20 added or taken away. For example, "up"
  // gives tilt 50+20 = 70, and "downLeft" gives 40 and 30.
  const Case cases[] = {
      {"up", {0, 1}, {50, 70}, 0},          {"down", {0, -1}, {50, 30}, 1},
      {"left", {-1, 0}, {40, 50}, 2},       {"right", {1, 0}, {60, 50}, 3},
      {"upLeft", {-1, 1}, {40, 70}, 4},     {"upRight", {1, 1}, {60, 70}, 5},
      {"downLeft", {-1, -1}, {40, 30}, 6},  {"downRight", {1, -1}, {60, 30}, 7},
      {"stop", {0, 0}, {50, 50}, 8},        {"Up", {0, 0}, {50, 50}, 8},
      {"", {0, 0}, {50, 50}, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(direction_vector(c.name), c.vector);
    EXPECT_EQ(aw_pan_tilt_speeds(c.name, 10, 20), c.aw);
    EXPECT_EQ(visca_direction_index(c.name), c.visca);
  }
}

// Pan 60 on a right move would be 110, so it clamps to 99. A zero tilt speed still moves down to
// 49, not the stop value of 50. A pan speed of -5 moving left also gives 49.
TEST(DriveDirections, AwSpeedsAreKeptOffTheStopValue) {
  EXPECT_EQ(aw_pan_tilt_speeds("downRight", 60, 0), (std::pair<std::int32_t, std::int32_t>{99, 49}));
  EXPECT_EQ(aw_pan_tilt_speeds("upLeft", -5, 100), (std::pair<std::int32_t, std::int32_t>{49, 99}));
}

}  // namespace
}  // namespace tavrin::channel

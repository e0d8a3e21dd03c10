/*
 * Tests how axis input becomes drive actions. map_axis_to_action keeps per-axis state in
 * InputAxisState, so pan and tilt merge into one DrivePanTilt, zoom and focus drive by the sign of
 * the axis, and a result equal to the last one sent is dropped. release_axis_moves turns that same
 * state into stop actions.
 */
#include "app/axis_drive.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tavrin::app {
namespace {

using channel::ActionType;

constexpr std::size_t kPanAxis = 0, kTiltAxis = 1, kZoomAxis = 2, kFocusAxis = 3, kFocusPosition = 4,
                      kZoomPosition = 5, kPanLeft = 6, kTiltDown = 9, kZoomWide = 11, kFocusFar = 13, kHome = 14;

// Helpers that build expected items, on channel 2 by default to match the context run_steps uses.
InputItem pan_tilt(std::string direction, std::int32_t pan, std::int32_t tilt, std::size_t channel = 2) {
  return ActionItem{channel, {ActionType::DrivePanTilt, channel::DrivePanTilt{std::move(direction), pan, tilt}}};
}
InputItem zoom(std::int32_t direction, std::int32_t speed, std::size_t channel = 2) {
  return ActionItem{channel, {ActionType::ZoomDrive, channel::ZoomDrive{direction, speed}}};
}
InputItem focus(std::int32_t direction, std::int32_t speed, std::size_t channel = 2) {
  return ActionItem{channel, {ActionType::FocusDrive, channel::FocusDrive{direction, speed}}};
}

// One input: the key, its axis value and the items expected back, where an empty list means
// nothing is sent.
struct Step {
  std::size_t key;
  double x;
  std::vector<InputItem> items;
};

// Runs the steps in order on one fresh record, pan 12, tilt 10, zoom 4.
void run_steps(const std::vector<Step>& steps) {
  // A fresh state for each list of steps, so every list starts with all axes at rest.
  InputAxisState state;
  // Channel 2, with maximum speeds of 12 for pan, 10 for tilt and 4 for zoom.
  const DriveContext context{2, desk::Speeds{12, 10, 4}};
  for (std::size_t i = 0; i < steps.size(); ++i)
    EXPECT_EQ(map_axis_to_action(state, steps[i].x, steps[i].key, context), steps[i].items) << "step " << i;
}

// Speed is the maximum times |x|, rounded up and clamped to 1..maximum: 12 × 0.45 = 5.4 gives 6,
// 12 × 0.55 = 6.6 gives 7, 4 × 0.001 gives 1, and both −1.0 and 2.0 give the maximum.
TEST(AxisDrive, AxisSpeedRoundsUpAndStaysWithinOneAndTheMaximum) {
  EXPECT_EQ(axis_speed(12, 0.5), 6);
  EXPECT_EQ(axis_speed(12, 0.45), 6);
  EXPECT_EQ(axis_speed(12, 0.55), 7);
  EXPECT_EQ(axis_speed(12, -1.0), 12);
  EXPECT_EQ(axis_speed(7, 2.0), 7);
  EXPECT_EQ(axis_speed(4, 0.001), 1);
}

TEST(AxisDrive, PanAndTiltBecomeOneDriveAndRepeatsAreSuppressed) {
  // Pan 0.5 sends right at 6, and tilt at rest still reports speed 1. Pan 0.45 also gives 6 and is
  // dropped as a repeat. Tilt −0.1 gives downRight with tilt 10 × 0.1 = 1, and tilt 0.5 gives
  // upRight at 5.
  run_steps({
      {kPanAxis, 0.5, {pan_tilt("right", 6, 1)}},
      {kPanAxis, 0.45, {}},
      {kPanAxis, 0.55, {pan_tilt("right", 7, 1)}},
      {kPanAxis, 1.0, {pan_tilt("right", 12, 1)}},
      {kTiltAxis, -0.1, {pan_tilt("downRight", 12, 1)}},
      {kTiltAxis, 0.5, {pan_tilt("upRight", 12, 5)}},
      {kPanLeft, -1, {pan_tilt("upLeft", 12, 5)}},
      {kPanAxis, 0, {pan_tilt("up", 1, 5)}},
      {kTiltDown, -1, {pan_tilt("down", 1, 10)}},
      {kTiltAxis, 0, {pan_tilt("stop", 1, 1)}},
      {kPanAxis, 0, {}},
  });
  // From rest, pan −0.3 gives 12 × 0.3 = 3.6, rounded up to 4, to the left.
  run_steps({
      {kPanAxis, -0.3, {pan_tilt("left", 4, 1)}},
      {kTiltAxis, -1, {pan_tilt("downLeft", 4, 10)}},
  });
}

TEST(AxisDrive, ZoomAndFocusDriveWithTheSignOfTheAxis) {
  // Zoom 0.01 still drives at the minimum of 1. Focus gives 4 at 0.5 and 7 at 2.0, so its maximum
  // here is 7 rather than zoom's 4; −0.2 gives 1.4, rounded up to 2.
  run_steps({
      {kZoomAxis, 0.01, {zoom(1, 1)}},
      {kZoomAxis, -1, {zoom(-1, 4)}},
      {kZoomWide, -1, {}},
      {kZoomAxis, 0, {zoom(0, 0)}},
      {kZoomAxis, 0, {}},
      {kFocusAxis, 0.5, {focus(1, 4)}},
      {kFocusAxis, 2.0, {focus(1, 7)}},
      {kFocusFar, 1, {}},
      {kFocusAxis, -0.2, {focus(-1, 2)}},
  });
}

// NaN is read as rest: zoom sends its stop, and a moving pan turns into a stop.
TEST(AxisDrive, NotANumberIsRestAndOtherKeysGiveNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  run_steps({
      {kZoomAxis, nan, {zoom(0, 0)}},
      {kPanAxis, 0.5, {pan_tilt("right", 6, 1)}},
      {kPanAxis, nan, {pan_tilt("stop", 1, 1)}},
      {kFocusPosition, 0.5, {}},
      {kZoomPosition, 0.5, {}},
      {kHome, 1, {}},
      {48, 1, {}},
  });
  InputAxisState state;
  // With an empty context, NaN on the focus axis still leaves the stored focus value at 0.
  map_axis_to_action(state, nan, kFocusAxis, {});
  EXPECT_EQ(state.focus, 0);
}

// Release sends pan/tilt, zoom and focus stops on the given channel only when something was sent
// or is still moving. It always clears the state, even for an offline channel, so a second release
// sends nothing.
TEST(AxisDrive, ReleaseGivesTheThreeStopsOnlyAfterADriveOnAnOnlineChannel) {
  const std::vector<InputItem> stops = {pan_tilt("stop", 1, 1, 5), zoom(0, 0, 5), focus(0, 0, 5)};
  InputAxisState state;
  EXPECT_TRUE(release_axis_moves(state, 5, true).empty());

  const DriveContext context{5, {}};
  map_axis_to_action(state, 0, kZoomAxis, context);  // a stop was sent: that counts
  EXPECT_EQ(release_axis_moves(state, 5, true), stops);
  EXPECT_EQ(state, InputAxisState{});
  EXPECT_TRUE(release_axis_moves(state, 5, true).empty());

  map_axis_to_action(state, 0.7, kTiltAxis, context);
  EXPECT_TRUE(release_axis_moves(state, 5, false).empty());
  EXPECT_EQ(state, InputAxisState{});

  state.focus = 0.25;  // moving with nothing sent yet
  EXPECT_EQ(release_axis_moves(state, 5, true), stops);
}

}  // namespace
}  // namespace tavrin::app

/*
 * Maps MIDI axis values onto camera drive actions for one channel. map_axis_to_action stores the
 * new value in the InputAxisState and sends it on by key: pan and tilt keys go to
 * map_pan_tilt_axes, which combines both axes into one direction-and-speeds drive, and zoom and
 * focus keys go to one_axis_drive. Each path compares its drive with the last one stored in the
 * state and sends nothing on a repeat. release_axis_moves clears that state and emits the stops,
 * so repeat suppression holds only while every drive passes through the same state.
 */
#include "app/axis_drive.hpp"

#include <algorithm>
#include <cmath>

namespace tavrin::app {

namespace {

// Each axis answers to three catalogue keys; which key moved decides the axis.
constexpr std::size_t kPanKeys[] = {0, 6, 7};
constexpr std::size_t kTiltKeys[] = {1, 8, 9};
constexpr std::size_t kZoomKeys[] = {2, 10, 11};
constexpr std::size_t kFocusKeys[] = {3, 12, 13};

template <std::size_t N>
bool is_one_of(std::size_t key, const std::size_t (&keys)[N]) {
  return std::ranges::find(keys, key) != std::end(keys);
}

std::int32_t sign_of(double x) { return x > 0 ? 1 : x < 0 ? -1 : 0; }

// The signed speed of one axis: 0 at rest.
std::int32_t signed_speed(std::int32_t maximum, double x) {
  // Zero gives 0 here, not axis_speed's floor of 1, so a centred zoom or focus axis becomes a
  // stop.
  return x == 0 ? 0 : sign_of(x) * axis_speed(maximum, x);
}

ActionItem drive_item(std::size_t channel, channel::ActionType type, channel::ActionValue value) {
  return {channel, {type, std::move(value)}};
}

// A zoom or focus drive of signed speed v, unless v was the last one sent.
std::vector<InputItem> one_axis_drive(std::optional<std::int32_t>& last, std::int32_t v, channel::ActionType type,
                                      std::size_t channel) {
  // The comparison uses the signed speed, not the raw value: with maximum 7, x 0.30 and x 0.32
  // both give ceil(2.1) = ceil(2.24) = 3, so only the first is sent.
  if (last == v) return {};
  last = v;
  // The signed speed splits into direction and magnitude: -3 becomes direction -1, speed 3, and 0
  // becomes direction 0, speed 0.
  const std::int32_t direction = v > 0 ? 1 : v < 0 ? -1 : 0;
  const std::int32_t speed = v < 0 ? -v : v;
  if (type == channel::ActionType::ZoomDrive)
    return {drive_item(channel, type, channel::ZoomDrive{direction, speed})};
  return {drive_item(channel, type, channel::FocusDrive{direction, speed})};
}

const char* pan_tilt_direction(double p, double t) {
  static constexpr const char* kDirections[3][3] = {
      {"upLeft", "up", "upRight"},
      {"left", "stop", "right"},
      {"downLeft", "down", "downRight"},
  };
  // Rows run up, level, down and columns left, still, right: tilt 0.5 and pan -0.2 give row 1 - 1
  // = 0 and column -1 + 1 = 0, which is "upLeft".
  return kDirections[1 - sign_of(t)][sign_of(p) + 1];
}

}  // namespace

std::int32_t axis_speed(std::int32_t maximum, double x) {
  // Example: maximum 24 and x -0.1 give ceil(2.4) = 3; |x| above 1 is held to 24; x 0 would give 0
  // and is lifted to 1.
  const double speed = std::max(std::min(std::ceil(maximum * std::abs(x)), double(maximum)), 1.0);
  return static_cast<std::int32_t>(speed);
}

std::optional<InputItem> map_pan_tilt_axes(InputAxisState& state, const DriveContext& context) {
  const double p = state.pan;
  const double t = state.tilt;
  // A still axis keeps speed 1, so a centred stick yields "stop" with speeds 1 and 1, the same
  // stop that release_axis_moves sends.
  PanTiltDrive drive{pan_tilt_direction(p, t), p != 0 ? axis_speed(context.speeds.pan, p) : 1,
                     t != 0 ? axis_speed(context.speeds.tilt, t) : 1};
  if (state.lastPanTiltDrive == drive) return std::nullopt;
  // Stored before returning, so the next call compares against this drive.
  state.lastPanTiltDrive = drive;
  return drive_item(context.channel, channel::ActionType::DrivePanTilt,
                    channel::DrivePanTilt{drive.direction, drive.pan, drive.tilt});
}

std::vector<InputItem> map_axis_to_action(InputAxisState& state, double x, std::size_t key,
                                          const DriveContext& context) {
  // A value that is not a number counts as centred, so it stops the axis and never reaches the
  // speed arithmetic.
  if (std::isnan(x)) x = 0;
  const bool pan = is_one_of(key, kPanKeys);
  if (pan || is_one_of(key, kTiltKeys)) {
    (pan ? state.pan : state.tilt) = x;
    if (auto item = map_pan_tilt_axes(state, context)) return {std::move(*item)};
    return {};
  }
  if (is_one_of(key, kZoomKeys)) {
    state.zoom = x;
    return one_axis_drive(state.lastZoomDrive, signed_speed(context.speeds.zoom, x), channel::ActionType::ZoomDrive,
                          context.channel);
  }
  if (is_one_of(key, kFocusKeys)) {
    state.focus = x;
    // Focus ignores the desk's speeds and always uses the fixed maximum.
    return one_axis_drive(state.lastFocusDrive, signed_speed(kFocusDriveMaximum, x),
                          channel::ActionType::FocusDrive, context.channel);
  }
  return {};
}

std::vector<InputItem> release_axis_moves(InputAxisState& state, std::size_t channel, bool online) {
  // Anything off centre or any drive already sent counts as moving, so a channel whose axes came
  // back to zero still gets its stops.
  const bool moving = state.pan != 0 || state.tilt != 0 || state.zoom != 0 || state.focus != 0 ||
                      state.lastPanTiltDrive || state.lastZoomDrive || state.lastFocusDrive;
  // The record is reset even when the channel is offline, so the next input starts with no
  // remembered drive.
  state = InputAxisState{};
  if (!moving || !online) return {};
  return {
      drive_item(channel, channel::ActionType::DrivePanTilt, channel::DrivePanTilt{"stop", 1, 1}),
      drive_item(channel, channel::ActionType::ZoomDrive, channel::ZoomDrive{0, 0}),
      drive_item(channel, channel::ActionType::FocusDrive, channel::FocusDrive{0, 0}),
  };
}

}  // namespace tavrin::app

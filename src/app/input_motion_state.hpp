// What the remote inputs last drove, so that axis values turn into drive
// actions without repeats.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace tavrin::app {

struct PanTiltDrive {
  std::string direction;
  std::int32_t pan = 0;
  std::int32_t tilt = 0;
  bool operator==(const PanTiltDrive&) const = default;
};

// Created all zero with nothing sent.
struct InputMotionState {
  std::optional<std::int32_t> lastZoomDrive;   // speed
  std::optional<std::int32_t> lastFocusDrive;  // speed
  double pan = 0;                              // axis values, -1..1
  double tilt = 0;
  double zoom = 0;
  double focus = 0;
  std::optional<PanTiltDrive> lastPanTiltDrive;
  bool operator==(const InputMotionState&) const = default;
};

}  // namespace tavrin::app

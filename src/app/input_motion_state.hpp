// The desk's input axis record: the last value of each axis and what the
// MIDI input last drove, so that axis values turn into drive actions without
// repeats.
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
struct InputAxisState {
  std::optional<std::int32_t> lastZoomDrive;   // direction x speed
  std::optional<std::int32_t> lastFocusDrive;  // direction x speed
  double pan = 0;                              // axis values, -1..1
  double tilt = 0;
  double zoom = 0;
  double focus = 0;
  std::optional<PanTiltDrive> lastPanTiltDrive;
  bool operator==(const InputAxisState&) const = default;
};

}  // namespace tavrin::app

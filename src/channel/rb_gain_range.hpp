// The manual red/blue gain range of each camera kind, with the value that
// replaces a pair nobody has set yet.
#pragma once
#include "desk/desk.hpp"

#include <algorithm>
#include <cstdint>

namespace tavrin::channel {

struct RbGainRange {
  std::int32_t lowest = 0;
  std::int32_t replacement = 128;
  std::int32_t highest = 255;

  std::int32_t clamp(std::int32_t value) const { return std::clamp(value, lowest, highest); }
};

constexpr RbGainRange rb_gain_range(desk::ProtocolKind kind) {
  switch (kind) {
    case desk::ProtocolKind::ObsbotTail2:
      return {2, 18, 34};
    case desk::ProtocolKind::PanasonicAW:
      return {-150, 0, 150};
    case desk::ProtocolKind::PanasonicHcRop:
      return {-30, 0, 30};
    default:
      return {0, 128, 255};
  }
}

}  // namespace tavrin::channel

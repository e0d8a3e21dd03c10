// Turning wider numbers into 32-bit ones the way camera values are: every
// conversion saturates instead of wrapping or being undefined.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tavrin::core {

// Rounds half away from zero, saturates to the 32-bit range; NaN gives 0.
inline std::int32_t round_to_i32(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::round(value);
  if (rounded <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  if (rounded >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(rounded);
}

// Rounds half away from zero, saturates to 0..4294967295; NaN gives 0.
inline std::uint32_t round_to_u32(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::round(value);
  if (rounded <= 0) return 0;
  if (rounded >= static_cast<double>(std::numeric_limits<std::uint32_t>::max()))
    return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(rounded);
}

// The 32-bit float of `value`; beyond the largest float, the infinity of its
// sign (what a plain cast leaves undefined).
inline float to_float(double value) {
  if (value > static_cast<double>(std::numeric_limits<float>::max())) return std::numeric_limits<float>::infinity();
  if (value < -static_cast<double>(std::numeric_limits<float>::max())) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

// A 64-bit result of 32-bit arithmetic, clamped to the 32-bit range.
inline std::int32_t saturate_to_i32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

}  // namespace tavrin::core

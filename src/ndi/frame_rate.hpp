// Per-second rates of the preview's statistics windows.
#pragma once
#include <cmath>
#include <cstdint>
#include <limits>

namespace tavrin::ndi {

// round(count / seconds), saturating at the 32-bit maximum.
inline std::uint32_t per_second(std::uint64_t count, double seconds) {
  const double rate = std::round(static_cast<double>(count) / seconds);
  return rate >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())
             ? std::numeric_limits<std::uint32_t>::max()
             : static_cast<std::uint32_t>(rate);
}

}  // namespace tavrin::ndi

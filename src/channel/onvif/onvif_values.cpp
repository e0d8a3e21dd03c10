#include "channel/onvif/onvif_values.hpp"

#include <algorithm>
#include <cmath>

namespace tavrin::channel {

std::int32_t onvif_scale_15(std::int32_t value) {
  return static_cast<std::int32_t>(std::lround(static_cast<double>(std::clamp(value, 0, 100)) / 100.0 * 15.0));
}

std::int32_t onvif_gain_for_iso(std::int32_t iso) {
  if (iso < 100) return 0;
  const double stops = (std::log2(static_cast<double>(iso)) - std::log2(100.0)) / 6.0;
  return static_cast<std::int32_t>(std::lround(std::clamp(stops, 0.0, 1.0) * 15.0));
}

}  // namespace tavrin::channel

#include "channel/onvif/onvif_values.hpp"

#include <algorithm>
#include <cmath>

namespace tavrin::channel {

std::int32_t onvif_scale_15(std::int32_t value) {
  return static_cast<std::int32_t>(std::lround(static_cast<double>(std::clamp(value, 0, 100)) / 100.0 * 15.0));
}

namespace {

std::int32_t gain_over_stops(std::int32_t iso, double stops_to_full_gain) {
  if (iso < 100) return 0;
  const double share = (std::log2(static_cast<double>(iso)) - std::log2(100.0)) / stops_to_full_gain;
  return static_cast<std::int32_t>(std::lround(std::clamp(share, 0.0, 1.0) * 15.0));
}

}  // namespace

std::int32_t onvif_gain_for_iso(std::int32_t iso) { return gain_over_stops(iso, 6.0); }

std::int32_t onvif_gain_for_set_iso(std::int32_t iso) {
  // The span computed as the camera's ISO range, which in doubles comes a
  // hair above 6 (6.000000000000001): ISO 200's 2.5 steps round down to 2.
  return gain_over_stops(iso, std::log2(6400.0) - std::log2(100.0));
}

}  // namespace tavrin::channel

// How an ONVIF camera takes the desk's values.
#pragma once
#include <cstdint>

namespace tavrin::channel {

// A 0..100 value on the camera's 0..15 scale, halves away from zero.
std::int32_t onvif_scale_15(std::int32_t value);

// The gain of an ISO: 0 at ISO 100 and below, then 15 steps over the six
// stops up to ISO 6400.
std::int32_t onvif_gain_for_iso(std::int32_t iso);

}  // namespace tavrin::channel

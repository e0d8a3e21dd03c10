// How an ONVIF camera takes the desk's values.
#pragma once
#include <cstdint>

namespace tavrin::channel {

// A 0..100 value on the camera's 0..15 scale, halves away from zero.
std::int32_t onvif_scale_15(std::int32_t value);

// The gain of an ISO: 0 at ISO 100 and below, then 15 steps over the six
// stops up to ISO 6400. The executor's gain, sent with a switch to manual
// exposure.
std::int32_t onvif_gain_for_iso(std::int32_t iso);

// The same over the span from ISO 100 to 6400 as the logarithms give it,
// which ends a hair above six stops: the gain an ISO setting sends.
std::int32_t onvif_gain_for_set_iso(std::int32_t iso);

}  // namespace tavrin::channel

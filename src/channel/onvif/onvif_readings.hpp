// What the ONVIF poll reads from a camera's answers and how it lands in the
// channel's state: positions in degrees and zoom ratio, the imaging settings
// in the desk's own scales, and the feedback texts.
#pragma once
#include "channel/channel_state.hpp"
#include "transport/onvif/onvif_reply.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrin::channel {

// The imaging settings of a GetImagingSettings answer as the poll reads them:
// Brightness, Contrast, ColorSaturation and Sharpness must each be a whole
// number (else nothing); Gain, ExposureTime and Iris count as 0 and CrGain and
// CbGain as 128 when missing or not whole; modes are compared trimmed.
std::optional<transport::OnvifImagingReading> read_onvif_poll_imaging(std::string_view answer);

// ISO of a manual gain: 100 x 2^(6g/15) for g limited to 0..15, to the
// nearest hundred, limited to 100..6400.
std::int32_t onvif_gain_iso(std::int32_t gain);

// A 0..15 setting as a percentage.
std::int32_t onvif_percentage(std::int32_t value);

// Stores a position answer: degrees, zoom ratio and the "Pan/tilt" and "Zoom"
// feedback.
void apply_onvif_position(ChannelState& state, const transport::OnvifPtzPosition& position);

// Stores an imaging answer with its "Exposure" and "White balance" feedback;
// the manual-only values only when their mode is manual.
void apply_onvif_imaging(ChannelState& state, const transport::OnvifImagingReading& reading);

}  // namespace tavrin::channel

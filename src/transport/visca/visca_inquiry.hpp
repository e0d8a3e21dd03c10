// The readings the desk asks VISCA cameras for, and their inquiry packets.
#pragma once
#include <cstdint>
#include <string_view>

#include "transport/visca/visca_packet.hpp"

namespace tavrin::transport {

// Numbered 0 to 30 in this order; the channel engine names readings by these
// names (visca_inquiry_name).
enum class ViscaInquiryKind : std::uint8_t {
  PanTiltPosition,
  ZoomPosition,
  FocusMode,
  FocusPosition,
  ExposureMode,
  Shutter,
  Gain,
  Iris,
  Backlight,
  ExposureCompensation,
  Flicker,
  ImageStyle,
  Brightness,
  Contrast,
  Saturation,
  Sharpness,
  Hue,
  WhiteBalanceMode,
  RedGain,
  BlueGain,
  ColorTemperature,
  Record,
  Orientation,
  AiTracking,
  TrackMode,
  TrackSpeed,
  AutoZoom,
  OnlyMe,
  AiTrackingGeneric,
  FlickerKato,
  SharpnessKato,
};

inline constexpr int kViscaInquiryKindCount = 31;

// The kind's name ("PanTiltPosition" ... "SharpnessKato"); empty outside the table.
std::string_view visca_inquiry_name(ViscaInquiryKind kind);

// 81 09 b1 b2 FF with the kind's two bytes; AiTrackingGeneric, and any kind
// outside the table, gives the 6-byte 81 09 7E 04 3A FF.
ViscaPacket build_visca_inquiry(ViscaInquiryKind kind);

}  // namespace tavrin::transport

// Reading ONVIF answers. Elements are found by local name (xml_lookup.hpp).
#pragma once
#include "core/result.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin::transport {

struct OnvifPtzPosition {
  double pan = 0;   // generic space, -1..1
  double tilt = 0;  // generic space, -1..1
  double zoom = 0;  // generic space, 0..1
  bool operator==(const OnvifPtzPosition&) const = default;
};

struct OnvifImagingReading {
  std::int32_t brightness = 0;
  std::int32_t contrast = 0;
  std::int32_t saturation = 0;
  std::int32_t sharpness = 0;
  bool backlight_on = false;
  bool exposure_auto = false;
  std::int32_t gain = 0;
  std::int32_t exposure_time = 0;
  std::int32_t iris = 0;
  bool white_balance_auto = false;
  std::int32_t cr_gain = 128;
  std::int32_t cb_gain = 128;
  bool operator==(const OnvifImagingReading&) const = default;
};

struct OnvifProfileTokens {
  std::string profile;
  std::optional<std::string> video_source;
};

// A decimal number (sign, digits, fraction, exponent) as a signed 32-bit
// integer: rounded half away from zero and held to the type's range.
std::optional<std::int32_t> parse_soap_integer(std::string_view text);

// A finite decimal number.
std::optional<double> parse_soap_double(std::string_view text);

// The text of the answer's first Fault: its first Text, trimmed, or "unknown
// fault". None when the answer is not XML or holds no Fault.
std::optional<std::string> find_fault_text(std::string_view answer);

// The service address of a capability ("PTZ", "Media", "Imaging") in a
// GetCapabilities answer: the first such element's XAddr child, trimmed.
std::optional<std::string> find_service_xaddr(std::string_view answer, std::string_view capability);

// The first profile's token and the first video source configuration's token
// of a GetProfiles answer; "Camera has no media profile" without the first.
core::Result<OnvifProfileTokens> read_profile_tokens(std::string_view answer);

// The position of a GetStatus answer, or "Unreadable reply".
core::Result<OnvifPtzPosition> read_ptz_position(std::string_view answer);

// The settings of a GetImagingSettings answer, or "Unreadable reply".
core::Result<OnvifImagingReading> read_imaging_reading(std::string_view answer);

}  // namespace tavrin::transport

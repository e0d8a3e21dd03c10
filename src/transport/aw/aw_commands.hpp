// The AW commands the desk sends, in their written form, and which CGI
// program takes each. Pure builders: the caller computes the value.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tavrin::transport {

enum class AwCgi : std::uint8_t {
  Camera,  // "aw_cam": picture settings and their queries
  Ptz,     // "aw_ptz": pan, tilt, zoom, focus, presets; sent after "%23"
};

// Commands beginning with O or Q go to "aw_cam", every other to "aw_ptz".
AwCgi aw_cgi_for(std::string_view command);

// "aw_cam" or "aw_ptz".
std::string_view aw_cgi_name(AwCgi cgi);

// Commands without a value.
inline constexpr std::string_view kAwShutterUp = "OSJ:04:01";
inline constexpr std::string_view kAwShutterDown = "OSJ:05:01";
inline constexpr std::string_view kAwOnePushWhiteBalance = "OWS";
inline constexpr std::string_view kAwOnePushFocus = "OSE:69:1";
inline constexpr std::string_view kAwFocusNear = "F40";
inline constexpr std::string_view kAwFocusFar = "F60";
inline constexpr std::string_view kAwFocusStop = "F50";
inline constexpr std::string_view kAwHome = "APC80008000";

std::string aw_exposure_auto_command(bool on);             // ORS:{0|1}
std::string aw_backlight_command(bool on);                 // OSE:73:{0|1}
std::string aw_shutter_step_command(std::uint32_t step);   // OSH:{hex, no padding}
std::string aw_gain_command(std::uint32_t code);           // OGU:{2 hex}
std::string aw_white_balance_command(std::uint32_t mode);  // OAW:{decimal}
// Pedestal offset -150..150 (clamped): OSJ:0F:{3 hex of v + 2048}, or on a
// legacy camera OTP:{3 hex of v + 150}.
std::string aw_pedestal_command(std::int32_t value, bool legacy);
std::string aw_saturation_command(std::uint32_t value);          // OSD:B0:{2 hex}
std::string aw_color_temperature_command(std::uint32_t index);   // OSD:B1:{3 hex}
// Red or blue gain value as the camera takes it: OSG:39 / OSG:3A, or on a
// legacy camera ORI / OBI, with three hex digits.
std::string aw_red_gain_command(std::uint32_t value, bool legacy);
std::string aw_blue_gain_command(std::uint32_t value, bool legacy);
std::string aw_ai_tracking_command(bool on);                     // OSL:B6:{0|1}
std::string aw_iris_command(std::int32_t value);                 // AXI{3 hex of 0..4095}

// Drives: two decimal digits, 50 stopping and 50 + speed moving, the speed
// limited to -49..49 (its sign is the direction).
std::string aw_zoom_drive_command(std::int32_t speed);   // Z{v}
std::string aw_focus_drive_command(std::int32_t speed);  // F{v}
std::string aw_pan_drive_command(std::int32_t speed);    // P{v}
std::string aw_tilt_drive_command(std::int32_t speed);   // T{v}

// Presets 1..100: two decimal digits of preset - 1, limited to 0..99.
std::string aw_recall_preset_command(std::int32_t preset);  // R{v}
std::string aw_store_preset_command(std::int32_t preset);   // M{v}

// One query of the poll.
struct AwQuery {
  std::string_view command;
  AwCgi cgi;
  bool operator==(const AwQuery&) const = default;
};

inline constexpr std::string_view kAwPowerQuery = "O";          // aw_ptz
inline constexpr std::string_view kAwLegacyTestQuery = "QSG:39";  // aw_cam
inline constexpr std::string_view kAwExposureQuery = "QRS";       // aw_cam, first of every pass

// The queries of one poll pass after "QRS", in the order sent: legacy
// cameras are asked 13 of them, current ones 12.
std::span<const AwQuery> aw_pass_queries(bool legacy);

}  // namespace tavrin::transport

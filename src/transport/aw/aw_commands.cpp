/*
 * Builds the text of each AW command from its value, formatted in decimal or hexadecimal by the
 * aw_values helpers. It also keeps the two fixed query lists of one pass, one for legacy cameras
 * and one for current ones. Several commands take a `legacy` flag that picks the older command
 * name and format.
 */
#include "transport/aw/aw_commands.hpp"

#include "transport/aw/aw_values.hpp"

#include <algorithm>
#include <array>

namespace tavrin::transport {
namespace {

std::string flag(bool on) { return on ? "1" : "0"; }

std::string drive(char axis, std::int32_t speed) {
  // Speed is clamped to -49..49 and offset by 50, giving 01..99 with 50 for speed 0: -10 becomes
  // "P40" and 60 becomes "P99".
  const auto value = static_cast<std::uint32_t>(50 + std::clamp(speed, -49, 49));
  return axis + format_aw_decimal(value, 2);
}

std::string preset(char verb, std::int32_t number) {
  // Widened so that the lowest number cannot overflow.
  const auto index = std::clamp<std::int64_t>(std::int64_t{number} - 1, 0, 99);
  // Numbers count from 1 and are sent from 00: 1 becomes "R00", anything below 1 also "R00", and
  // anything above 100 "R99".
  return verb + format_aw_decimal(static_cast<std::uint32_t>(index), 2);
}

constexpr std::array<AwQuery, 13> kLegacyPass = {{
    {"QAF", AwCgi::Camera},
    {"QGU", AwCgi::Camera},
    {"QSH", AwCgi::Camera},
    {"QSA:87", AwCgi::Camera},
    {"QSD:B0", AwCgi::Camera},
    {"QSD:B1", AwCgi::Camera},
    {"QAW", AwCgi::Camera},
    {"QRI", AwCgi::Camera},
    {"QBI", AwCgi::Camera},
    {"QTP", AwCgi::Camera},
    {"GZ", AwCgi::Ptz},
    {"GF", AwCgi::Ptz},
    {"GI", AwCgi::Ptz},
}};

constexpr std::array<AwQuery, 12> kCurrentPass = {{
    {"QAF", AwCgi::Camera},
    {"QGU", AwCgi::Camera},
    {"QSJ:06", AwCgi::Camera},
    {"QAW", AwCgi::Camera},
    {"QSG:39", AwCgi::Camera},
    {"QSG:3A", AwCgi::Camera},
    {"QSJ:0F", AwCgi::Camera},
    {"QSE:73", AwCgi::Camera},
    {"QSL:B6", AwCgi::Camera},
    {"GZ", AwCgi::Ptz},
    {"GF", AwCgi::Ptz},
    {"GI", AwCgi::Ptz},
}};

}  // namespace

AwCgi aw_cgi_for(std::string_view command) {
  // Only the first letter decides; an empty command goes to aw_ptz.
  if (command.starts_with('O') || command.starts_with('Q')) return AwCgi::Camera;
  return AwCgi::Ptz;
}

std::string_view aw_cgi_name(AwCgi cgi) { return cgi == AwCgi::Camera ? "aw_cam" : "aw_ptz"; }

std::string aw_exposure_auto_command(bool on) { return "ORS:" + flag(on); }
std::string aw_backlight_command(bool on) { return "OSE:73:" + flag(on); }
std::string aw_shutter_step_command(std::uint32_t step) { return "OSH:" + format_aw_hex(step, 1); }
std::string aw_gain_command(std::uint32_t code) { return "OGU:" + format_aw_hex(code, 2); }
std::string aw_white_balance_command(std::uint32_t mode) { return "OAW:" + format_aw_decimal(mode, 1); }

std::string aw_pedestal_command(std::int32_t value, bool legacy) {
  // The legacy form sends the value as an offset under OTP; the current form sends it under OSJ:0F
  // in the pedestal format.
  return legacy ? "OTP:" + format_aw_offset(value) : "OSJ:0F:" + format_aw_pedestal(value);
}

std::string aw_saturation_command(std::uint32_t value) { return "OSD:B0:" + format_aw_hex(value, 2); }
std::string aw_color_temperature_command(std::uint32_t index) { return "OSD:B1:" + format_aw_hex(index, 3); }

std::string aw_red_gain_command(std::uint32_t value, bool legacy) {
  return (legacy ? "ORI:" : "OSG:39:") + format_aw_hex(value, 3);
}

std::string aw_blue_gain_command(std::uint32_t value, bool legacy) {
  return (legacy ? "OBI:" : "OSG:3A:") + format_aw_hex(value, 3);
}

std::string aw_ai_tracking_command(bool on) { return "OSL:B6:" + flag(on); }

std::string aw_iris_command(std::int32_t value) {
  // Iris values are clamped to 0..4095, the range of three hex digits.
  return "AXI" + format_aw_hex(static_cast<std::uint32_t>(std::clamp(value, 0, 4095)), 3);
}

std::string aw_zoom_drive_command(std::int32_t speed) { return drive('Z', speed); }
std::string aw_focus_drive_command(std::int32_t speed) { return drive('F', speed); }
std::string aw_pan_drive_command(std::int32_t speed) { return drive('P', speed); }
std::string aw_tilt_drive_command(std::int32_t speed) { return drive('T', speed); }

std::string aw_recall_preset_command(std::int32_t number) { return preset('R', number); }
std::string aw_store_preset_command(std::int32_t number) { return preset('M', number); }

std::span<const AwQuery> aw_pass_queries(bool legacy) {
  // Returns a view of one of the static arrays, so the span stays valid for the whole program.
  if (legacy) return kLegacyPass;
  return kCurrentPass;
}

}  // namespace tavrin::transport

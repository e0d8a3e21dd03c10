/*
 * Reads an ONVIF GetImagingSettings answer into an OnvifImagingReading and folds PTZ positions and
 * imaging readings into ChannelState. The conversions reverse the planner's: zoom 0..1 becomes
 * ratio 1..12, camera settings 0..15 become percentages, and manual gain becomes ISO. Each apply
 * function also fills the diagnostics feedback texts with the raw values.
 */
#include "channel/onvif/onvif_readings.hpp"

#include "channel/readings/fixed_decimals.hpp"
#include "channel/sequences/wb_manual_step.hpp"
#include "core/parse_number.hpp"
#include "transport/onvif/xml_lookup.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace tavrin::channel {
namespace {

// Gives nullopt when the element has no text or the text is not a whole number.
std::optional<std::int32_t> child_whole_number(const pugi::xml_node& parent, std::string_view name) {
  auto text = transport::element_text(transport::first_child(parent, name));
  if (!text) return std::nullopt;
  return core::parse_whole_number(*text);
}

bool child_mode_is(const pugi::xml_node& parent, std::string_view expected) {
  auto text = transport::element_text(transport::first_child(parent, "Mode"));
  return text && *text == expected;
}

// A pan of 0.123456 becomes 22.222 degrees, which rounds to 22.22.
double round_to_hundredths(double value) { return std::round(value * 100.0) / 100.0; }

}  // namespace

std::optional<transport::OnvifImagingReading> read_onvif_poll_imaging(std::string_view answer) {
  pugi::xml_document doc;
  if (!doc.load_buffer(answer.data(), answer.size())) return std::nullopt;
  pugi::xml_node settings = transport::first_descendant(doc, "ImagingSettings");
  auto brightness = child_whole_number(settings, "Brightness");
  auto contrast = child_whole_number(settings, "Contrast");
  auto saturation = child_whole_number(settings, "ColorSaturation");
  auto sharpness = child_whole_number(settings, "Sharpness");
  // Only the four picture values are required. A missing exposure, white balance or backlight
  // element leaves its fields at their fallbacks.
  if (!brightness || !contrast || !saturation || !sharpness) return std::nullopt;

  transport::OnvifImagingReading reading;
  reading.brightness = *brightness;
  reading.contrast = *contrast;
  reading.saturation = *saturation;
  reading.sharpness = *sharpness;
  pugi::xml_node exposure = transport::first_child(settings, "Exposure");
  reading.exposure_auto = child_mode_is(exposure, "AUTO");
  reading.gain = child_whole_number(exposure, "Gain").value_or(0);
  reading.exposure_time = child_whole_number(exposure, "ExposureTime").value_or(0);
  reading.iris = child_whole_number(exposure, "Iris").value_or(0);
  pugi::xml_node white_balance = transport::first_child(settings, "WhiteBalance");
  reading.white_balance_auto = child_mode_is(white_balance, "AUTO");
  reading.cr_gain = child_whole_number(white_balance, "CrGain").value_or(128);
  reading.cb_gain = child_whole_number(white_balance, "CbGain").value_or(128);
  reading.backlight_on = child_mode_is(transport::first_child(settings, "BacklightCompensation"), "ON");
  return reading;
}

std::int32_t onvif_gain_iso(std::int32_t gain) {
  const double g = std::clamp(gain, 0, 15);
  // Gain 5 gives 2^2, so ISO 400. Gain 8 gives 919, which rounds to 900. Gain 15 gives 6400.
  // Because of this rounding, ISO 800 (sent as gain 8) reads back as 900.
  const double iso = std::round(100.0 * std::exp2(6.0 * g / 15.0));
  const double hundreds = std::round(iso / 100.0);
  return std::clamp(static_cast<std::int32_t>(hundreds) * 100, 100, 6400);
}

std::int32_t onvif_percentage(std::int32_t value) {
  // 8 gives 53.3, which rounds to 53, so a brightness of 50 (sent as 8) reads back as 53.
  return static_cast<std::int32_t>(std::round(std::clamp(value, 0, 15) / 15.0 * 100.0));
}

void apply_onvif_position(ChannelState& state, const transport::OnvifPtzPosition& position) {
  state.panDegrees = round_to_hundredths(position.pan * 180.0);
  state.tiltDegrees = round_to_hundredths(position.tilt * 180.0);
  // Pan and tilt are rounded to hundredths of a degree, but the zoom ratio is not rounded.
  state.zoomRatio = position.zoom * 11.0 + 1.0;
  auto& feedback = state.diagnostics.feedback;
  feedback["Pan/tilt"] = "x " + fixed_decimals(position.pan, 3) + "  y " + fixed_decimals(position.tilt, 3);
  feedback["Zoom"] = fixed_decimals(position.zoom, 3);
}

void apply_onvif_imaging(ChannelState& state, const transport::OnvifImagingReading& reading) {
  state.exposureAuto = reading.exposure_auto;
  // Under auto exposure, the cached ISO, exposure time and iris keep their earlier values.
  if (!reading.exposure_auto) {
    state.iso = onvif_gain_iso(reading.gain);
    state.exposureTime = std::clamp(reading.exposure_time, 5, 21);
    state.iris = std::clamp(reading.iris, 0, 13);
  }
  state.backlight = reading.backlight_on;
  state.brightness = onvif_percentage(reading.brightness);
  state.contrast = onvif_percentage(reading.contrast);
  state.saturation = onvif_percentage(reading.saturation);
  state.sharpness = onvif_percentage(reading.sharpness);
  // Any non-auto white balance reads as the manual R/B mode, never as modes 1..6. The gains are
  // cached only in that case.
  state.wbMode = reading.white_balance_auto ? 0 : kManualRbWbMode;
  if (!reading.white_balance_auto) {
    state.rbRed = std::clamp(reading.cr_gain, 0, 255);
    state.rbBlue = std::clamp(reading.cb_gain, 0, 255);
  }
  auto& feedback = state.diagnostics.feedback;
  // The feedback shows the camera's raw gain and Cr/Cb values, not the converted ones.
  feedback["Exposure"] = std::string(reading.exposure_auto ? "auto" : "manual") + " gain " + std::to_string(reading.gain);
  feedback["White balance"] = std::string(reading.white_balance_auto ? "auto" : "manual") + " Cr " +
                            std::to_string(reading.cr_gain) + " Cb " + std::to_string(reading.cb_gain);
}

}  // namespace tavrin::channel

/*
 * Builds the SOAP bodies and imaging-setting fragments for ONVIF requests as plain strings.
 * element() wraps content in a start and end tag without escaping it, so callers pass tokens
 * through xml_escape and numbers through std::to_string or format_soap_number. Imaging fragments
 * are later nested verbatim by onvif_set_imaging_settings_body. soap_envelope wraps a finished
 * body between the envelope head and tail.
 */
#include "transport/onvif/onvif_soap.hpp"

#include <charconv>

namespace tavrin::transport {
namespace {

// Only layout whitespace inside the Position and Velocity elements; it carries no value.
constexpr std::string_view kBreak = "\n               ";  // a line break and 15 blanks
constexpr std::string_view kZoomPositionSpace = "http://www.onvif.org/ver10/tptz/ZoomSpaces/PositionGenericSpace";
constexpr std::string_view kPanTiltVelocitySpace =
    "http://www.onvif.org/ver10/tptz/PanTiltSpaces/VelocityGenericSpace";
constexpr std::string_view kZoomVelocitySpace = "http://www.onvif.org/ver10/tptz/ZoomSpaces/VelocityGenericSpace";

std::string element(std::string_view name, std::string_view content) {
  std::string out;
  // The 5 covers "<", ">", "</" and ">".
  out.reserve(2 * name.size() + content.size() + 5);
  out.append("<").append(name).append(">").append(content).append("</").append(name).append(">");
  return out;
}

std::string profile_token_element(std::string_view token) {
  return element("tptz:ProfileToken", xml_escape(token));
}

// Widened to 64 bits so that one below INT32_MIN does not overflow. Preset 1 gives "0", preset 3
// gives "2".
std::string preset_token(std::int32_t preset) { return std::to_string(static_cast<std::int64_t>(preset) - 1); }

std::string mode_fragment(std::string_view setting, std::string_view mode) {
  // Example: mode_fragment("tt:Exposure", "AUTO") gives
  // "<tt:Exposure><tt:Mode>AUTO</tt:Mode></tt:Exposure>".
  return element(setting, element("tt:Mode", mode));
}

}  // namespace

std::string soap_envelope(std::string_view operation) {
  std::string out;
  out.reserve(kSoapEnvelopeHead.size() + operation.size() + kSoapEnvelopeTail.size());
  out.append(kSoapEnvelopeHead).append(operation).append(kSoapEnvelopeTail);
  return out;
}

// Quotes are escaped as well, so the output fits in attribute values as well as element text.
std::string xml_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c; break;
    }
  }
  return out;
}

std::string format_soap_number(double value) {
  char text[512];
  // Fixed format with no precision gives the shortest text that reads back as the same double,
  // never with an exponent. For example, 0.5 gives "0.5" and 1e-5 gives "0.00001". 512 bytes hold
  // the longest fixed form of any finite double.
  auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  return std::string(text, result.ptr);
}

std::string onvif_get_capabilities_body() {
  return "<tds:GetCapabilities><tds:Category>All</tds:Category></tds:GetCapabilities>";
}

std::string onvif_get_profiles_body() { return "<trt:GetProfiles/>"; }

std::string onvif_get_status_body(std::string_view profile_token) {
  return element("tptz:GetStatus", profile_token_element(profile_token));
}

std::string onvif_get_imaging_settings_body(std::string_view video_source_token) {
  return element("timg:GetImagingSettings", element("timg:VideoSourceToken", xml_escape(video_source_token)));
}

std::string onvif_set_imaging_settings_body(std::string_view video_source_token, std::string_view fragment) {
  // The token is escaped but the fragment is inserted as it is.
  return element("timg:SetImagingSettings", element("timg:VideoSourceToken", xml_escape(video_source_token)) +
                                                element("timg:ImagingSettings", fragment));
}

std::string onvif_absolute_zoom_body(std::string_view profile_token, double zoom) {
  // The zoom goes out as an x attribute in the generic position space, with no clamping.
  std::string position = std::string(kBreak) + "<tt:Zoom x=\"" + format_soap_number(zoom) + "\" space=\"" +
                         std::string(kZoomPositionSpace) + "\"/>" + std::string(kBreak);
  return element("tptz:AbsoluteMove", profile_token_element(profile_token) + element("tptz:Position", position));
}

std::string onvif_continuous_move_body(std::string_view profile_token, double pan, double tilt, double zoom) {
  std::string velocity = std::string(kBreak) + "<tt:PanTilt x=\"" + format_soap_number(pan) + "\" y=\"" +
                         format_soap_number(tilt) + "\" space=\"" + std::string(kPanTiltVelocitySpace) + "\"/>" +
                         std::string(kBreak) + "<tt:Zoom x=\"" + format_soap_number(zoom) + "\" space=\"" +
                         std::string(kZoomVelocitySpace) + "\"/>" + std::string(kBreak);
  return element("tptz:ContinuousMove", profile_token_element(profile_token) + element("tptz:Velocity", velocity));
}

std::string onvif_stop_body(std::string_view profile_token) {
  // Setting PanTilt and Zoom to true stops both kinds of motion.
  return element("tptz:Stop", profile_token_element(profile_token) + element("tptz:PanTilt", "true") +
                                  element("tptz:Zoom", "true"));
}

std::string onvif_goto_home_body(std::string_view profile_token) {
  return element("tptz:GotoHomePosition", profile_token_element(profile_token));
}

std::string onvif_goto_preset_body(std::string_view profile_token, std::int32_t preset) {
  return element("tptz:GotoPreset",
                 profile_token_element(profile_token) + element("tptz:PresetToken", preset_token(preset)));
}

std::string onvif_set_preset_body(std::string_view profile_token, std::int32_t preset) {
  // The same string is used as both name and token, so preset 3 gets name and token "2".
  return element("tptz:SetPreset", profile_token_element(profile_token) +
                                       element("tptz:PresetName", preset_token(preset)) +
                                       element("tptz:PresetToken", preset_token(preset)));
}

std::string onvif_remove_preset_body(std::string_view profile_token, std::int32_t preset) {
  return element("tptz:RemovePreset",
                 profile_token_element(profile_token) + element("tptz:PresetToken", preset_token(preset)));
}

std::string onvif_exposure_mode_fragment(bool automatic) {
  return mode_fragment("tt:Exposure", automatic ? "AUTO" : "MANUAL");
}

std::string onvif_backlight_fragment(bool on) { return mode_fragment("tt:BacklightCompensation", on ? "ON" : "OFF"); }

// The exposure time, iris and gain fragments each nest one value in tt:Exposure without a Mode
// element.
std::string onvif_exposure_time_fragment(std::int32_t value) {
  return element("tt:Exposure", element("tt:ExposureTime", std::to_string(value)));
}

std::string onvif_iris_fragment(std::int32_t value) {
  return element("tt:Exposure", element("tt:Iris", std::to_string(value)));
}

std::string onvif_gain_fragment(std::int32_t value) {
  return element("tt:Exposure", element("tt:Gain", std::to_string(value)));
}

std::string onvif_wb_mode_fragment(bool automatic) {
  return mode_fragment("tt:WhiteBalance", automatic ? "AUTO" : "MANUAL");
}

std::string onvif_cr_gain_fragment(std::int32_t value) {
  return element("tt:WhiteBalance", element("tt:CrGain", std::to_string(value)));
}

std::string onvif_cb_gain_fragment(std::int32_t value) {
  return element("tt:WhiteBalance", element("tt:CbGain", std::to_string(value)));
}

// These four settings are direct elements with no wrapper.
std::string onvif_brightness_fragment(std::int32_t value) { return element("tt:Brightness", std::to_string(value)); }

std::string onvif_contrast_fragment(std::int32_t value) { return element("tt:Contrast", std::to_string(value)); }

std::string onvif_saturation_fragment(std::int32_t value) {
  return element("tt:ColorSaturation", std::to_string(value));
}

std::string onvif_sharpness_fragment(std::int32_t value) { return element("tt:Sharpness", std::to_string(value)); }

}  // namespace tavrin::transport

/*
 * Parses ONVIF SOAP answers with pugixml into the values the transport needs: fault texts, service
 * addresses, profile tokens, PTZ positions and imaging settings. Each public reader parses the
 * answer text itself and reports failure with a fixed message rather than the parser's detail. All
 * numbers go through one strict decimal grammar. parse_soap_double accepts only finite values,
 * while parse_soap_integer rounds and clamps to int32, so even out-of-range text yields an
 * integer.
 */
#include "transport/onvif/onvif_reply.hpp"

#include "transport/onvif/xml_lookup.hpp"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <limits>

namespace tavrin::transport {
namespace {

constexpr const char* kUnreadable = "Unreadable reply";

std::optional<pugi::xml_document> parse(std::string_view answer) {
  // The document is constructed in place inside the optional, so it is never copied.
  std::optional<pugi::xml_document> doc(std::in_place);
  if (!doc->load_buffer(answer.data(), answer.size())) return std::nullopt;
  return doc;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Sign, digits with an optional fraction (at least one digit in all), and an
// optional exponent: nothing else, so "inf", "nan" and hexadecimal are refused.
bool is_decimal_number(std::string_view text) {
  // Examples: "+.5", "5." and "12.5e-3" pass. ".", "1e", "1e+" and the empty string fail.
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  }
  // The digit count spans both sides of the point, so "." alone fails while ".5" and "5." pass.
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < text.size() && is_digit(text[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  // Any trailing character, such as a space, makes the text fail.
  return i == text.size();
}

// Whether a decimal number that a double cannot hold is too large (rather than
// too close to zero): the power of ten of its first significant digit decides.
bool is_beyond_double(std::string_view unsigned_text) {
  // Example: "1e400" has leading power 0 plus 400, so it is too large. "0.0001e-400" has power -4
  // - 400 = -404, so it is too small.
  std::size_t e = unsigned_text.find_first_of("eE");
  std::string_view mantissa = unsigned_text.substr(0, e);
  long long power = 0;
  std::size_t point = mantissa.find('.');
  std::string_view whole = mantissa.substr(0, point);
  std::size_t first = whole.find_first_not_of('0');
  if (first != std::string_view::npos) {
    // For "123.4", the whole part "123" starts two places above the units, so the power is 3 - 0 -
    // 1 = 2.
    power = static_cast<long long>(whole.size() - first) - 1;
  } else if (point != std::string_view::npos) {
    std::string_view fraction = mantissa.substr(point + 1);
    // With a zero whole part, the first non-zero fraction digit sets a negative power. For
    // "0.004", two zeros follow the point, so the power is -2 - 1 = -3.
    power = -static_cast<long long>(fraction.find_first_not_of('0')) - 1;
  }
  if (e != std::string_view::npos) {
    std::string_view exponent = unsigned_text.substr(e + 1);
    bool negative = !exponent.empty() && exponent.front() == '-';
    if (!exponent.empty() && (exponent.front() == '+' || exponent.front() == '-')) exponent.remove_prefix(1);
    long long value = 0;
    // Capping at 1e9 keeps value * 10 within long long for very long exponents, and a capped
    // exponent still settles the sign of the power.
    for (char c : exponent) value = std::min(value * 10 + (c - '0'), 1'000'000'000LL);
    power += negative ? -value : value;
  }
  return power > 0;
}

// The value of a decimal number, infinite when it is beyond a double's range.
std::optional<double> decimal_value(std::string_view text) {
  // Passing the grammar check also means text has at least one character for front().
  if (!is_decimal_number(text)) return std::nullopt;
  bool negative = text.front() == '-';
  // std::from_chars does not accept a leading '+', so the sign is stripped and reapplied
  // afterwards. Stripping '-' as well hands is_beyond_double unsigned text.
  if (text.front() == '+' || text.front() == '-') text.remove_prefix(1);
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Out-of-range text becomes infinity if too large and zero if too small. With the sign
    // reapplied, "-1e400" becomes negative infinity.
    value = is_beyond_double(text) ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

std::optional<std::int32_t> child_integer(const pugi::xml_node& parent, std::string_view name) {
  // A missing element or text gives none, as does text that parse_soap_integer refuses.
  auto text = element_text(first_child(parent, name));
  if (!text) return std::nullopt;
  return parse_soap_integer(*text);
}

bool child_text_is(const pugi::xml_node& parent, std::string_view name, std::string_view expected) {
  auto text = element_text(first_child(parent, name));
  return text && *text == expected;
}

std::optional<double> attribute_double(const pugi::xml_node& element, const char* name) {
  // A null element gives none before any attribute is looked up.
  if (!element) return std::nullopt;
  auto text = attribute_text(element, name);
  if (!text) return std::nullopt;
  return parse_soap_double(*text);
}

}  // namespace

std::optional<std::int32_t> parse_soap_integer(std::string_view text) {
  auto value = decimal_value(text);
  if (!value) return std::nullopt;
  // Examples: "2.5" becomes 3 and "-2.5" becomes -3.
  double rounded = std::round(*value);  // halves away from zero
  // Clamping happens in double before the cast, so "1e12" and even infinite values give the limits
  // instead of an out-of-range conversion.
  if (rounded <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
    return std::numeric_limits<std::int32_t>::min();
  }
  if (rounded >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(rounded);
}

std::optional<double> parse_soap_double(std::string_view text) {
  auto value = decimal_value(text);
  // Unlike parse_soap_integer, this refuses the infinite value that text such as "1e400" yields.
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

std::optional<std::string> find_fault_text(std::string_view answer) {
  auto doc = parse(answer);
  // Text that is not XML gives none, so onvif_soap_call treats such an answer as carrying no
  // fault.
  if (!doc) return std::nullopt;
  pugi::xml_node fault = first_descendant(*doc, "Fault");
  if (!fault) return std::nullopt;
  auto text = element_text(first_descendant(fault, "Text"));
  // A Fault without a Text element reads as "unknown fault".
  return text ? *text : std::string("unknown fault");
}

std::optional<std::string> find_service_xaddr(std::string_view answer, std::string_view capability) {
  auto doc = parse(answer);
  if (!doc) return std::nullopt;
  return element_text(first_child(first_descendant(*doc, capability), "XAddr"));
}

core::Result<OnvifProfileTokens> read_profile_tokens(std::string_view answer) {
  auto doc = parse(answer);
  // An answer that does not parse is reported the same way as one without a profile.
  if (!doc) return core::fail("Camera has no media profile");
  auto profile = attribute_text(first_descendant(*doc, "Profiles"), "token");
  if (!profile) return core::fail("Camera has no media profile");
  // The video source token is optional. When it is absent, onvif_imaging_target later fails with
  // "Not connected".
  return OnvifProfileTokens{*profile, attribute_text(first_descendant(*doc, "VideoSourceConfiguration"), "token")};
}

core::Result<OnvifPtzPosition> read_ptz_position(std::string_view answer) {
  auto doc = parse(answer);
  if (!doc) return core::fail(kUnreadable);
  pugi::xml_node position = first_descendant(*doc, "Position");
  pugi::xml_node pan_tilt = first_child(position, "PanTilt");
  auto pan = attribute_double(pan_tilt, "x");
  auto tilt = attribute_double(pan_tilt, "y");
  auto zoom = attribute_double(first_child(position, "Zoom"), "x");
  if (!pan || !tilt || !zoom) return core::fail(kUnreadable);
  return OnvifPtzPosition{*pan, *tilt, *zoom};
}

core::Result<OnvifImagingReading> read_imaging_reading(std::string_view answer) {
  auto doc = parse(answer);
  if (!doc) return core::fail(kUnreadable);
  pugi::xml_node settings = first_descendant(*doc, "ImagingSettings");
  auto brightness = child_integer(settings, "Brightness");
  auto contrast = child_integer(settings, "Contrast");
  auto saturation = child_integer(settings, "ColorSaturation");
  auto sharpness = child_integer(settings, "Sharpness");
  // These four settings are required. The exposure, white balance and backlight parts below fall
  // back to defaults instead.
  if (!brightness || !contrast || !saturation || !sharpness) return core::fail(kUnreadable);

  OnvifImagingReading reading;
  reading.brightness = *brightness;
  reading.contrast = *contrast;
  reading.saturation = *saturation;
  reading.sharpness = *sharpness;
  pugi::xml_node exposure = first_child(settings, "Exposure");
  // Modes are compared exactly. A missing element, "MANUAL" or a lowercase "auto" all read as
  // false.
  reading.exposure_auto = child_text_is(exposure, "Mode", "AUTO");
  reading.gain = child_integer(exposure, "Gain").value_or(0);
  reading.exposure_time = child_integer(exposure, "ExposureTime").value_or(0);
  reading.iris = child_integer(exposure, "Iris").value_or(0);
  pugi::xml_node white_balance = first_child(settings, "WhiteBalance");
  reading.white_balance_auto = child_text_is(white_balance, "Mode", "AUTO");
  // A missing or unreadable CrGain or CbGain reads as 128. Gain, exposure time and iris read as 0.
  reading.cr_gain = child_integer(white_balance, "CrGain").value_or(128);
  reading.cb_gain = child_integer(white_balance, "CbGain").value_or(128);
  reading.backlight_on = child_text_is(first_child(settings, "BacklightCompensation"), "Mode", "ON");
  return reading;
}

}  // namespace tavrin::transport

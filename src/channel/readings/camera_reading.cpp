/*
 * Decodes VISCA inquiry replies into a channel's cached state. apply_camera_reading decodes the
 * data nibbles once, then handles each inquiry kind in turn. It stores the value through a lambda
 * that does nothing when the reading is held, and builds a text for the diagnostics feedback under
 * the inquiry's name. Pan-tilt position, raw gain and the manual white-balance mode are written
 * even when held. Several readings store only values inside their name table, and the returned
 * effects carry the updated white-balance flag and a recording stop.
 */
#include "channel/readings/camera_reading.hpp"

#include "channel/sequences/wb_manual_step.hpp"
#include "core/saturating_round.hpp"
#include "transport/visca/visca_exposure.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace tavrin::channel {
namespace {

using transport::ViscaInquiryKind;

std::string fixed(double value, int decimals) {
  char text[64];
  // The precision comes from the decimals argument through the "*" in the format.
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// A position in degrees, to two decimals, from four nibbles that hold a signed
// 16-bit step count.
double position_degrees(std::span<const std::uint8_t> nibbles) {
  // The low 16 bits are taken as signed, so 0F 0F 0F 0F gives -1 step and 00 00 06 04 gives 100
  // steps, 7.5°.
  const auto steps = static_cast<std::int16_t>(static_cast<std::uint16_t>(decode_visca_nibbles(nibbles)));
  // Rounds to hundredths: one step is 0.075, times 100 is 7.5, which rounds to 8, giving 0.08.
  return std::round(steps * 0.075 * 100.0) / 100.0;
}

// names[value], or "?" outside the table.
template <std::size_t N>
std::string_view name_or_unknown(const std::array<std::string_view, N>& names, std::int32_t value) {
  // The unsigned cast turns a negative value into a large index, so it also falls out as "?".
  const auto index = static_cast<std::uint32_t>(value);
  return index < N ? names[index] : std::string_view("?");
}

constexpr std::array<std::string_view, 3> kFlickerNames{"OFF", "50Hz", "60Hz"};
constexpr std::array<std::string_view, 4> kImageStyleNames{"STD", "OUT", "PASTEL", "CUSTOM"};
constexpr std::array<std::string_view, 7> kWhiteBalanceNames{"ATW", "DAY", "FLUO", "1-PUSH", "TUNG", "MANUAL", "CLOUD"};
constexpr std::array<std::string_view, 6> kTrackSpeedNames{"S-LAZY", "LAZY", "SLOW", "FAST", "CRAZY", "CUSTOM"};
constexpr std::array<std::string_view, 8> kAutoZoomNames{"OFF",   "CLOSE", "1/2 BODY", "KNEES",
                                                         "9-HEAD", "FULL",  "LONG 1",   "LONG 2"};

// The shutter text of a code; a value beyond one byte has no label, like any
// code outside the tables.
std::string_view shutter_text(std::int32_t value, desk::ProtocolKind protocol) {
  // The unsigned comparison sends negative values to 0xFF as well.
  const std::uint8_t code = static_cast<std::uint32_t>(value) <= 0xFF ? static_cast<std::uint8_t>(value) : 0xFF;
  return protocol == desk::ProtocolKind::KatoVision ? transport::visca_exposure_time_label(code)
                                                    : transport::visca_shutter_label(code);
}

std::string track_speed_text(const ChannelState& s) {
  // For example speed 2, pan auto at 5 and tilt manual at 3 give "SLOW  pan A5  tilt M3".
  return std::string(name_or_unknown(kTrackSpeedNames, s.trackSpeed)) + "  pan " + (s.trackPanAuto ? "A" : "M") +
         std::to_string(s.trackPanSpeed) + "  tilt " + (s.trackPitchAuto ? "A" : "M") +
         std::to_string(s.trackPitchSpeed);
}

}  // namespace

std::int32_t decode_visca_nibbles(std::span<const std::uint8_t> data) {
  std::uint32_t value = 0;
  // Each byte adds four bits; past eight bytes the earliest nibbles are shifted out of the 32
  // bits.
  for (const std::uint8_t byte : data) value = (value << 4) | (byte & 0x0Fu);
  // A value whose top bit is set comes out negative.
  return static_cast<std::int32_t>(value);
}

std::string exposure_compensation_label(std::int32_t index) {
  // For example index 12 gives 1.0, shown as "+1.0", and index 8 gives -0.333, shown as "-0.3".
  const double stops = (static_cast<double>(index) - 9.0) / 3.0;
  // Guards against a signed zero; with whole-number indexes only 9 falls under it.
  if (std::abs(stops) < 0.05) return "0.0";
  char text[64];
  std::snprintf(text, sizeof text, "%+.1f", stops);
  return text;
}

ReadingEffects apply_camera_reading(ChannelState& s, ViscaInquiryKind kind, std::span<const std::uint8_t> data,
                                    bool held, desk::ProtocolKind protocol, bool wb_manual) {
  const std::int32_t value = decode_visca_nibbles(data);
  // Compares as unsigned, so a negative value is never within range.
  const auto within = [value](std::uint32_t last) { return static_cast<std::uint32_t>(value) <= last; };
  // Generic, so one lambda serves fields of every type; a held reading leaves the field as it was.
  const auto store = [held](auto& field, auto new_value) {
    if (!held) field = new_value;
  };
  const std::string decimal = std::to_string(value);
  // Starts from the incoming flag, so only the white-balance case can change it.
  ReadingEffects effects{.wb_manual = wb_manual};
  std::string text;

  switch (kind) {
    case ViscaInquiryKind::PanTiltPosition:
      // With fewer than eight bytes the old position stays, and the text shows the cached degrees.
      if (data.size() >= 8) {  // stored also when held
        s.panDegrees = position_degrees(data.subspan(0, 4));
        s.tiltDegrees = position_degrees(data.subspan(4, 4));
      }
      text = "P " + fixed(s.panDegrees, 1) + "\u00b0  T " + fixed(s.tiltDegrees, 1) + "\u00b0";
      break;
    case ViscaInquiryKind::ZoomPosition:
      // The value counts thousandths, so 2500 shows as "2.50×"; the zoom is not stored.
      text = fixed(value / 1000.0, 2) + "\u00d7";
      break;
    case ViscaInquiryKind::FocusMode:
      // Only 2 and 3 change focusAuto; any other value is shown as a number and stored nowhere.
      if (value == 2 || value == 3) store(s.focusAuto, value == 2);
      text = value == 2 ? "AUTO" : value == 3 ? "MANUAL" : decimal;
      break;
    case ViscaInquiryKind::FocusPosition:
      store(s.focusPosition, value);
      text = decimal;
      break;
    case ViscaInquiryKind::ExposureMode:
      if (value == 0 || value == 3) store(s.exposureAuto, value == 0);
      text = value == 0 ? "AUTO" : value == 3 ? "MANUAL" : decimal;
      break;
    case ViscaInquiryKind::Shutter:
      store(s.shutterCode, value);
      text = shutter_text(value, protocol);
      break;
    case ViscaInquiryKind::Gain: {
      // Widened first, so value * 100 cannot overflow before it is saturated; for example 8 gives
      // ISO 800.
      const std::int64_t iso = std::int64_t{value} * 100;
      // Zero or negative values store nothing, though the text still shows them, such as "ISO 0".
      if (value > 0) {
        s.gainRaw = value;  // also when held
        store(s.iso, core::saturate_to_i32(iso));
      }
      text = "ISO " + std::to_string(iso);
      break;
    }
    case ViscaInquiryKind::Iris:
      store(s.iris, value);
      text = decimal;
      break;
    case ViscaInquiryKind::Backlight:
      store(s.backlight, value == 2);
      text = value == 2 ? "ON" : "OFF";
      break;
    case ViscaInquiryKind::ExposureCompensation:
      store(s.exposureCompensation, value);
      text = exposure_compensation_label(value) + " EV";
      break;
    case ViscaInquiryKind::Flicker:
    case ViscaInquiryKind::FlickerKato:
      // Out-of-range values are shown as "?" and not stored.
      if (within(2)) store(s.flicker, value);
      text = name_or_unknown(kFlickerNames, value);
      break;
    case ViscaInquiryKind::ImageStyle:
      if (within(3)) store(s.imageStyle, value);
      text = name_or_unknown(kImageStyleNames, value);
      break;
    case ViscaInquiryKind::Brightness:
      store(s.brightness, value);
      text = decimal;
      break;
    case ViscaInquiryKind::Contrast:
      store(s.contrast, value);
      text = decimal;
      break;
    case ViscaInquiryKind::Saturation:
      store(s.saturation, value);
      text = decimal;
      break;
    case ViscaInquiryKind::Sharpness:
    case ViscaInquiryKind::SharpnessKato:
      store(s.sharpness, value);
      text = decimal;
      break;
    case ViscaInquiryKind::Hue:
      store(s.hue, value);
      text = decimal;
      break;
    case ViscaInquiryKind::WhiteBalanceMode:
      // A Tail 2 that reports a mode other than ATW has left the manual R/B
      // mode; other cameras report ATW or their last mode while in it.
      if (effects.wb_manual && value != 0 && protocol == desk::ProtocolKind::ObsbotTail2) effects.wb_manual = false;
      if (effects.wb_manual) {
        // The reported value is not used here; the cached mode stays the manual R/B mode.
        s.wbMode = kManualRbWbMode;  // also when held
        text = "R/B (reports ATW)";
      } else {
        if (within(6)) store(s.wbMode, value);
        text = name_or_unknown(kWhiteBalanceNames, value);
      }
      break;
    case ViscaInquiryKind::RedGain:
      store(s.redGain, value);
      text = decimal;
      break;
    case ViscaInquiryKind::BlueGain:
      store(s.blueGain, value);
      text = decimal;
      break;
    case ViscaInquiryKind::ColorTemperature:
      // Outside 2000..10000 the value is shown without a unit and not stored.
      if (value >= 2000 && value <= 10000) {
        store(s.colorTemperature, value);
        text = decimal + " K";
      } else {
        text = decimal;
      }
      break;
    case ViscaInquiryKind::Record:
      // A held reading skips the whole update, so recording_stopped stays false.
      if (!held) {
        const bool was_recording = s.isRecording;
        s.isRecording = value == 1;
        // True only on a change from recording to any value other than 1.
        effects.recording_stopped = was_recording && value != 1;
      }
      text = value == 1 ? "REC" : "IDLE";
      break;
    case ViscaInquiryKind::Orientation:
      if (within(1)) store(s.orientation, value);
      // Any value other than 1 reads LANDSCAPE, even one above 1 that is not stored.
      text = value == 1 ? "PORTRAIT" : "LANDSCAPE";
      break;
    case ViscaInquiryKind::AiTracking:
    case ViscaInquiryKind::AiTrackingGeneric:
      store(s.aiTracking, value == 2);
      text = value == 2 ? "ON" : "OFF";
      break;
    case ViscaInquiryKind::TrackMode:
      if (within(1)) store(s.trackMode, value);
      text = value == 1 ? "GROUP" : "SINGLE";
      break;
    case ViscaInquiryKind::TrackSpeed:
      // Reads five separate nibbles rather than the decoded value, so it needs at least five
      // bytes.
      if (data.size() >= 5 && !held) {
        s.trackSpeed = data[0] & 0x0F;
        s.trackPanAuto = (data[1] & 0x0F) == 1;
        s.trackPanSpeed = data[2] & 0x0F;
        s.trackPitchAuto = (data[3] & 0x0F) == 1;
        s.trackPitchSpeed = data[4] & 0x0F;
      }
      text = track_speed_text(s);
      break;
    case ViscaInquiryKind::AutoZoom:
      if (within(7)) store(s.autoZoom, value);
      text = name_or_unknown(kAutoZoomNames, value);
      break;
    case ViscaInquiryKind::OnlyMe:
      store(s.onlyMe, value == 1);
      text = value == 1 ? "ON" : "OFF";
      break;
  }
  // Replaces the earlier text of the same inquiry, so each inquiry keeps only its latest reading.
  s.diagnostics.feedback.insert_or_assign(std::string(transport::visca_inquiry_name(kind)), std::move(text));
  return effects;
}

}  // namespace tavrin::channel

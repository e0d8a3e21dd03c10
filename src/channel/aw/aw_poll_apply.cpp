/*
 * Turns the raw answers of one AW poll pass into the channel's cached state. aw_held_readings
 * decides which readings a pass must leave alone. apply_aw_pass then reads each query's answer
 * through a PassReader, which yields a number only when the answer is present, parses and is not
 * held. It writes that number into the state, or into the AwCameraValues the action steps use. The
 * legacy flag picks the centre of the offset readings and, for three of them, which query is read.
 */
#include "channel/aw/aw_poll_apply.hpp"

#include "channel/runtime/state_publication.hpp"
#include "transport/aw/aw_answer.hpp"
#include "transport/aw/aw_color_temperature.hpp"
#include "transport/aw/aw_values.hpp"
#include "transport/hcrop/hcrop_shutter.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

namespace tavrin::channel {
namespace {

using transport::read_aw_decimal;
using transport::read_aw_hex;
using transport::strip_aw_reply_prefix;

// The readings a gesture may be changing.
constexpr std::array kGestureReadings = {ReadingKind::Saturation, ReadingKind::ColorTemperature, ReadingKind::Iris,
                                         ReadingKind::RedGain,    ReadingKind::BlueGain,         ReadingKind::Brightness};
// Every reading an AW answer is held by.
constexpr std::array kAwReadings = {ReadingKind::Gain,     ReadingKind::Shutter,    ReadingKind::Saturation,
                                    ReadingKind::ColorTemperature, ReadingKind::WhiteBalanceMode,
                                    ReadingKind::RedGain,  ReadingKind::BlueGain,   ReadingKind::Brightness,
                                    ReadingKind::Iris};

// The answers of one pass, read as numbers; nothing for a held reading.
class PassReader {
 public:
  // Keeps references only, so the reader must not outlive the answers map or the held set it was
  // built on.
  PassReader(const AwPassAnswers& answers, const std::set<ReadingKind>& held) : answers_(answers), held_(held) {}

  std::optional<std::string_view> raw(std::string_view query) const {
    const auto found = answers_.find(query);
    if (found == answers_.end()) return std::nullopt;
    return std::string_view(found->second);
  }
  std::optional<std::int32_t> decimal(std::string_view query) const {
    const auto answer = raw(query);
    // A missing answer gives nothing; a present one loses its reply prefix before parsing, and a
    // failed parse also gives nothing.
    return answer ? read_aw_decimal(strip_aw_reply_prefix(*answer)) : std::nullopt;
  }
  std::optional<std::int32_t> hex(std::string_view query) const {
    const auto answer = raw(query);
    return answer ? read_aw_hex(strip_aw_reply_prefix(*answer)) : std::nullopt;
  }
  // The same, nothing while the reading is held.
  std::optional<std::int32_t> decimal(std::string_view query, ReadingKind reading) const {
    return held_.contains(reading) ? std::nullopt : decimal(query);
  }
  std::optional<std::int32_t> hex(std::string_view query, ReadingKind reading) const {
    return held_.contains(reading) ? std::nullopt : hex(query);
  }
  bool held(ReadingKind reading) const { return held_.contains(reading); }

 private:
  const AwPassAnswers& answers_;
  const std::set<ReadingKind>& held_;
};

// "0x" and lower-case hex digits; a negative value as its 32-bit pattern.
std::string lower_hex(std::int32_t value) {
  // Eight digits fit every 32-bit value in hex: -1 becomes "0xffffffff" and 0x555 becomes "0x555".
  char digits[8];
  const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<std::uint32_t>(value), 16).ptr;
  return "0x" + std::string(digits, end);
}

// value - centre, limited to low..high; widened so that no value overflows.
std::int32_t offset_from(std::int32_t value, std::int32_t centre, std::int32_t low = -150, std::int32_t high = 150) {
  // For example, value 0x900 with centre 0x800 gives 256, limited to 150; value 0x7F0 gives -16.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{value} - centre, low, high));
}

}  // namespace

std::set<ReadingKind> aw_held_readings(const ReadingControl& control, std::chrono::steady_clock::time_point now) {
  std::set<ReadingKind> held;
  for (ReadingKind reading : kAwReadings) {
    if (is_reading_suppressed(control, reading, now)) held.insert(reading);
  }
  // A running gesture holds the six picture readings even when they are not suppressed, while
  // gain, shutter and white-balance mode answer only to suppression.
  if (control.gesture_count != 0) held.insert(kGestureReadings.begin(), kGestureReadings.end());
  return held;
}

void apply_aw_pass(ChannelState& state, AwCameraValues& values, const AwPassAnswers& answers,
                   const std::set<ReadingKind>& held, bool legacy, std::uint64_t now_ms) {
  const PassReader pass(answers, held);
  // Legacy cameras report the red, blue and brightness offsets around 150, newer ones around
  // 0x800.
  const std::int32_t centre = legacy ? 150 : 0x800;
  state.awLegacy = legacy;
  // Auto exposure and auto focus carry no reading, so every answer is applied, even during a
  // gesture.
  if (auto v = pass.decimal("QRS")) state.exposureAuto = *v == 1;
  if (auto v = pass.decimal("QAF")) state.focusAuto = *v == 1;
  if (auto v = pass.hex("QGU", ReadingKind::Gain)) {
    // At 0x80 only the label and gainRaw change; gain_code keeps the last manual code for the
    // action steps.
    if (*v == 0x80) {
      state.gainRaw = 128;
      state.gainLabel = "AGC";
    } else {
      values.gain_code = static_cast<std::uint32_t>(*v);
      state.gainRaw = *v;
      // Codes 8..50 read as decibels counted from 0, e.g. 0x14 (20) gives "12dB"; any other code
      // shows as hex, e.g. "0x60".
      state.gainLabel = *v >= 8 && *v <= 50 ? std::to_string(*v - 8) + "dB" : lower_hex(*v);
    }
  }
  if (auto v = pass.hex("QSJ:06")) {
    // The answer is hex and the label decimal: 0x3C gives "1/60".
    state.shutterLabel = "1/" + std::to_string(*v);
    if (auto code = transport::hcrop_shutter_code(state.shutterLabel)) state.shutterCode = *code;
  }
  // Read before QSH so that the step label below uses this pass's mode.
  if (auto v = pass.hex("QSA:87")) values.shutter_mode = static_cast<std::uint32_t>(*v);
  if (auto v = pass.hex("QSH", ReadingKind::Shutter)) {
    values.shutter_step = static_cast<std::uint32_t>(*v);
    // When present and not held, this replaces the label that QSJ:06 set above.
    state.shutterLabel = transport::aw_shutter_label(values.shutter_mode, values.shutter_step);
  }
  if (auto v = pass.hex("QSD:B0", ReadingKind::Saturation)) {
    // A raw 0 gives -99; otherwise 0x90 (144) gives 16, and 0xC0 (192) gives 64, limited to 40.
    state.saturation = *v == 0 ? -99 : offset_from(*v, 128, -99, 40);
  }
  if (auto v = pass.hex("QSD:B1", ReadingKind::ColorTemperature)) {
    // A code the table does not know leaves the stored temperature as it was.
    if (auto kelvin = transport::aw_color_temperature_kelvin(*v)) state.colorTemperature = *kelvin;
  }
  if (auto v = pass.decimal("QAW", ReadingKind::WhiteBalanceMode)) {
    // Legacy codes 3 and 2 become 2 and 1; every other code, and every code from a newer camera,
    // is stored as read.
    state.wbMode = legacy && *v == 3 ? 2 : legacy && *v == 2 ? 1 : *v;
  }
  if (auto v = pass.hex(legacy ? "QRI" : "QSG:39", ReadingKind::RedGain)) state.rbRed = offset_from(*v, centre);
  if (auto v = pass.hex(legacy ? "QBI" : "QSG:3A", ReadingKind::BlueGain)) state.rbBlue = offset_from(*v, centre);
  if (auto v = pass.hex(legacy ? "QTP" : "QSJ:0F", ReadingKind::Brightness)) state.brightness = offset_from(*v, centre);
  if (auto v = pass.decimal("QSE:73")) state.backlight = *v == 1;
  // Set on every pass: a missing or unparsable answer compares unequal to 1 and turns tracking
  // off.
  state.aiTracking = pass.decimal("QSL:B6") == 1;
  if (auto v = pass.hex("GZ")) {
    // 0x555 gives 1.0 and 0xFFF gives 12.0; nothing limits the value, so answers outside that span
    // give ratios outside it.
    state.zoomRatio = (static_cast<double>(*v) - 0x555) / 2730.0 * 11.0 + 1.0;
    state.diagnostics.feedback["Zoom"] = lower_hex(*v);
  }
  if (auto v = pass.hex("GF")) {
    // Integer division truncates towards zero, as the camera's scale wants.
    state.focusPosition = static_cast<std::int32_t>(std::clamp<std::int64_t>((std::int64_t{*v} * 100 - 136500) / 2730, 0, 100));
    state.diagnostics.feedback["Focus"] = lower_hex(*v);
  }
  // Read raw because the number is taken from fixed positions rather than after the reply prefix,
  // so the held check is made here by hand.
  if (auto answer = pass.raw("GI"); answer && answer->size() >= 5 && !pass.held(ReadingKind::Iris)) {
    // Three hex digits starting at the third character, limited to 0x555..0xFFF.
    if (auto v = read_aw_hex(answer->substr(2, 3))) state.iris = std::clamp(*v, 0x555, 0xFFF);
  }
  // Counted however many queries were answered, even none.
  ++state.diagnostics.repliesReceived;
  state.diagnostics.lastReplyAt = now_ms;
}

}  // namespace tavrin::channel

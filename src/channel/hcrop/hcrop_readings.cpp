/*
 * Folds one camcorder poll round into ChannelState. `apply_hcrop_round` reads the settings answers
 * by name, then `apply_telemetry` applies the telemetry record. The suppression flags keep polled
 * red gain, blue gain, brightness and focus mode from overwriting values that an action is still
 * holding. Most telemetry fields are applied only once at least one status datagram was decoded. A
 * telemetry problem sets statusDetail to "No telemetry", and only that text is cleared again
 * later.
 */
#include "channel/hcrop/hcrop_readings.hpp"

#include "channel/readings/fixed_decimals.hpp"
#include "core/parse_number.hpp"
#include "transport/hcrop/hcrop_shutter.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace tavrin::channel {
namespace {

constexpr std::string_view kNoTelemetry = "No telemetry";

// Null when the setting got no answer in this round.
const std::string* answer_to(const HcropRound& round, std::string_view setting) {
  auto found = round.answers.find(setting);
  return found == round.answers.end() ? nullptr : &found->second;
}

void apply_gain_text(ChannelState& state, const std::string& text) {
  // "ISO" followed by a whole number stores the ISO and clears the label. Any other text,
  // including "ISO" with no number, becomes the label, and the stored ISO is kept.
  if (text.starts_with("ISO")) {
    if (auto iso = core::parse_whole_number(std::string_view(text).substr(3))) {
      state.iso = *iso;
      state.gainLabel.clear();
      return;
    }
  }
  state.gainLabel = text;
}

void apply_telemetry(ChannelState& state, const transport::HcropTelemetry& telemetry,
                     const HcropSuppression& suppression) {
  // Both red fields are set together, and neither is touched while RedGain is suppressed.
  if (telemetry.red_gain && !suppression.red_gain) state.rbRed = state.redGain = *telemetry.red_gain;
  if (telemetry.blue_gain && !suppression.blue_gain) state.rbBlue = state.blueGain = *telemetry.blue_gain;
  if (telemetry.master_pedestal && !suppression.brightness) state.brightness = *telemetry.master_pedestal;
  auto& feedback = state.diagnostics.feedback;
  // An empty channel text leaves the previous channel and feedback in place.
  if (!telemetry.wb_channel_text.empty()) {
    state.wbChannel = telemetry.wb_channel_text;
    feedback["WB channel"] = telemetry.wb_channel_text;
  }
  if (telemetry.status_decoded > 0) {
    // Example: 50 mm gives a ratio of 2.0; 20 mm gives 0.8, which is raised to 1.0.
    state.zoomRatio = std::max(telemetry.focal_length / 25.0, 1.0);
    // The cast truncates toward zero.
    state.colorTemperature = static_cast<std::int32_t>(telemetry.colour_temperature);
    state.shutterLabel = telemetry.shutter_text;
    // A shutter text without a code keeps the previous shutterCode.
    if (auto code = transport::hcrop_shutter_code(telemetry.shutter_text)) state.shutterCode = *code;
    apply_gain_text(state, telemetry.gain_text);
    state.focusLabel = hcrop_distance_text(telemetry.focus_distance);
    feedback["Iris"] = telemetry.iris_text;
    feedback["Gain"] = telemetry.gain_text;
    feedback["Shutter"] = telemetry.shutter_text;
    feedback["ND"] = telemetry.nd_text;
    feedback["Focus"] = state.focusLabel;
    feedback["Zoom"] = fixed_decimals(telemetry.focal_length, 1) + " mm";
  }
  // Left as it was when the record carries no answer.
  if (telemetry.answer) state.isRecording = *telemetry.answer;
  if (telemetry.problem) {
    state.statusDetail = kNoTelemetry;
    feedback["Telemetry"] = *telemetry.problem;
  } else {
    // Only its own text is cleared, so a status detail set elsewhere survives.
    if (state.statusDetail == kNoTelemetry) state.statusDetail.clear();
    feedback["Telemetry"] = std::to_string(telemetry.datagrams_received) + " packets, " +
                            std::to_string(telemetry.status_decoded) + " decoded";
  }
}

}  // namespace

std::string hcrop_distance_text(double metres) {
  // Example: 1600 m or more is "∞".
  if (metres >= 1600.0) return "∞";
  // Example: 0.456 m gives 45.6 cm, which rounds to "46cm".
  if (metres < 1.0) return std::to_string(static_cast<std::int64_t>(std::round(metres * 100.0))) + "cm";
  return fixed_decimals(metres, 1) + " m";
}

void apply_hcrop_round(ChannelState& state, const HcropRound& round) {
  auto& feedback = state.diagnostics.feedback;
  if (const auto* iris = answer_to(round, "Irs")) {
    // An iris answer that does not parse leaves the previous iris.
    if (auto value = core::parse_whole_number(*iris)) state.iris = *value;
  }
  // Any answer other than "On" counts as off.
  if (const auto* auto_iris = answer_to(round, "AIrsSw")) state.exposureAuto = *auto_iris == "On";
  // While FocusMode is suppressed, the polled focus mode is ignored.
  if (const auto* auto_focus = answer_to(round, "AFcSw"); auto_focus && !round.suppression.focus_mode) {
    state.focusAuto = *auto_focus == "On";
  }
  if (const auto* white_balance = answer_to(round, "WBalSel")) feedback["White balance"] = *white_balance;
  if (const auto* nd = answer_to(round, "NdFil")) feedback["ND position"] = *nd;
  // The model feedback is left alone when the round has no name.
  if (!round.model_name.empty()) feedback["Model"] = round.model_name;
  apply_telemetry(state, round.telemetry, round.suppression);
}

}  // namespace tavrin::channel

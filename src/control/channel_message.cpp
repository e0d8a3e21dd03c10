/*
 * Builds the per-channel message for control-port clients from the cached camera state and the
 * desk channel. When the camera gives no text, the shutter and white-balance labels are derived
 * from its codes; red and blue values are shifted into trims by a per-protocol offset; zoom is
 * rounded and the tally attached. The message is then written as compact JSON with its keys in a
 * fixed insertion order.
 */
#include "control/channel_message.hpp"

#include "core/json_writer.hpp"
#include "core/unicode.hpp"
#include "tally/tally_snapshot.hpp"
#include "transport/visca/visca_exposure.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace tavrin::control {

using desk::ProtocolKind;

namespace {

// Indexed by the AW white-balance mode; "?" fills the modes that have no label in this table.
constexpr std::array<std::string_view, 10> kAwWhiteBalance = {"ATW",   "AWB A", "AWB B", "?", "3200K",
                                                              "5600K", "?",     "?",     "?", "VAR"};
constexpr std::array<std::string_view, 7> kWhiteBalance = {"ATW", "DAY", "FLUO", "1-PUSH", "TUNG", "MAN", "CLOUD"};
// A white-balance mode with this value is labelled "R/B" whatever the protocol.
constexpr std::int32_t kRedBlueMode = 16;

template <std::size_t N>
std::string label_at(const std::array<std::string_view, N>& labels, std::int32_t mode) {
  // A negative or out-of-range mode gives "?" instead of reading past the table.
  if (mode < 0 || static_cast<std::size_t>(mode) >= N) return "?";
  return std::string(labels[static_cast<std::size_t>(mode)]);
}

bool has_host(const desk::ChannelConfig& config) { return !core::is_blank(config.host); }

std::int32_t trimmed(std::int32_t value, std::int32_t offset) {
  // The sum is taken in 64 bits and clamped, so a value near INT32_MIN with an offset of -128
  // stays at INT32_MIN instead of overflowing.
  const std::int64_t sum = std::int64_t{value} + offset;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX));
}

}  // namespace

std::optional<tally::TallyState> channel_tally(desk::TallyKind kind, const std::optional<std::string>& key,
                                               const tally::TallyStates& states) {
  // A key of only white space counts as no key. The trimmed key must match a state name exactly,
  // and a key with no entry is reported as off rather than none.
  if (kind == desk::TallyKind::None || !key || core::is_blank(*key)) return std::nullopt;
  const auto found = states.find(std::string(core::trim_white_space(*key)));
  return found == states.end() ? tally::TallyState::Off : found->second;
}

std::string shutter_label(const channel::ChannelState& state, ProtocolKind kind) {
  if (!state.shutterLabel.empty()) return state.shutterLabel;
  // Only the low byte of the code picks the label: KatoVision uses the exposure-time labels and
  // every other protocol the shutter labels.
  const auto code = static_cast<std::uint8_t>(state.shutterCode & 0xFF);
  if (kind == ProtocolKind::KatoVision) return std::string(transport::visca_exposure_time_label(code));
  return std::string(transport::visca_shutter_label(code));
}

std::string white_balance_label(const channel::ChannelState& state, ProtocolKind kind) {
  // Text from the camera wins over both mode tables.
  if (!state.wbChannel.empty()) return state.wbChannel;
  if (state.wbMode == kRedBlueMode) return "R/B";
  if (kind == ProtocolKind::PanasonicAW) return label_at(kAwWhiteBalance, state.wbMode);
  return label_at(kWhiteBalance, state.wbMode);
}

std::int32_t trim_offset(ProtocolKind kind) {
  // The switch names every kind, and those that break share -128 below. A Tail 2 red of 18 gives a
  // trim of 0, a GenericVisca red of 128 gives 0, and Panasonic values pass through unchanged.
  switch (kind) {
    case ProtocolKind::ObsbotTail2: return -18;
    case ProtocolKind::PanasonicAW:
    case ProtocolKind::PanasonicHcRop: return 0;
    case ProtocolKind::GenericVisca:
    case ProtocolKind::KatoVision:
    case ProtocolKind::Onvif:
    case ProtocolKind::ObsbotTailAir: break;
  }
  return -128;
}

std::optional<double> zoom_to_tenths(double ratio) {
  // For 1.25 the result is round(12.5) / 10 = 1.3; an infinite or NaN ratio stays non-finite and
  // gives none.
  const double tenths = std::round(ratio * 10.0) / 10.0;
  if (!std::isfinite(tenths)) return std::nullopt;
  return tenths;
}

ChannelMessage make_channel_message(std::size_t index, const channel::ChannelState& state,
                                    const desk::ChannelConfig& config, std::optional<tally::TallyState> tally) {
  const auto kind = config.protocolKind;
  const auto offset = trim_offset(kind);
  // enabled needs both the desk flag and a host that is not blank; id is the index plus one.
  ChannelMessage out{
      .id = index + 1,
      .name = config.name,
      .enabled = config.isEnabled && has_host(config),
      .status = state.status,
      .statusDetail = state.statusDetail,
      .tally = tally,
      .recording = state.isRecording,
      .recordSeconds = state.recordSeconds,
      .card = state.card,
      .armed = config.recordArmed,
      .exposureAuto = state.exposureAuto,
      .iso = state.iso,
      .gainLabel = state.gainLabel,
      .shutter = shutter_label(state, kind),
      .shutterCode = state.shutterCode,
      .wb = white_balance_label(state, kind),
      .wbMode = state.wbMode,
      .colorTemperature = state.colorTemperature,
      .redTrim = trimmed(state.rbRed, offset),
      .blueTrim = trimmed(state.rbBlue, offset),
      .focusAuto = state.focusAuto,
      .focusPosition = state.focusPosition,
      .focusLabel = state.focusLabel,
      .zoom = zoom_to_tenths(state.zoomRatio),
      .aiTracking = state.aiTracking,
      .presetStored = {config.presetStored.begin(), config.presetStored.end()},
      .presetTracking = {},
  };
  // Only presets whose tracking flag is true are listed, in the map's iteration order.
  for (const auto& [preset, tracking] : config.presetTracking)
    if (tracking) out.presetTracking.push_back(preset);
  return out;
}

std::string channel_message_json(const ChannelMessage& message) {
  // ordered_json keeps keys in insertion order, so the fields below come out in this sequence;
  // tally and zoom become JSON null when absent.
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["type"] = "channel";
  out["id"] = message.id;
  out["name"] = message.name;
  out["enabled"] = message.enabled;
  out["status"] = channel::channel_status_json(message.status);
  out["statusDetail"] = message.statusDetail;
  out["tally"] = message.tally ? nlohmann::ordered_json(tally::tally_state_name(*message.tally)) : nullptr;
  out["recording"] = message.recording;
  out["recordSeconds"] = message.recordSeconds;
  out["card"] = channel::card_status_json(message.card);
  out["armed"] = message.armed;
  out["exposureAuto"] = message.exposureAuto;
  out["iso"] = message.iso;
  out["gainLabel"] = message.gainLabel;
  out["shutter"] = message.shutter;
  out["shutterCode"] = message.shutterCode;
  out["wb"] = message.wb;
  out["wbMode"] = message.wbMode;
  out["colorTemperature"] = message.colorTemperature;
  out["redTrim"] = message.redTrim;
  out["blueTrim"] = message.blueTrim;
  out["focusAuto"] = message.focusAuto;
  out["focusPosition"] = message.focusPosition;
  out["focusLabel"] = message.focusLabel;
  out["zoom"] = core::json_or_null(message.zoom);
  out["aiTracking"] = message.aiTracking;
  out["presetStored"] = message.presetStored;
  out["presetTracking"] = message.presetTracking;
  return core::write_json_compact(out);
}

}  // namespace tavrin::control

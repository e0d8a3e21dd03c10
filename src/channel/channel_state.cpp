#include "channel/channel_state.hpp"

#include "core/json_writer.hpp"

#include <nlohmann/json.hpp>

namespace tavrin::channel {

using nlohmann::ordered_json;

std::string_view channel_status_name(ChannelStatus status) {
  switch (status) {
    case ChannelStatus::Offline: return "offline";
    case ChannelStatus::Connecting: return "connecting";
    case ChannelStatus::Online: return "online";
    case ChannelStatus::Failed: return "failed";
  }
  return "offline";
}

ordered_json channel_status_json(ChannelStatus status) { return std::string(channel_status_name(status)); }

ordered_json card_status_json(const std::optional<CardStatus>& card) {
  if (!card) return nullptr;
  ordered_json out = ordered_json::object();
  out["present"] = card->present;
  out["secondsLeft"] = card->secondsLeft;
  return out;
}

ordered_json to_json(const ChannelDiagnostics& d) {
  ordered_json out = ordered_json::object();
  ordered_json feedback = ordered_json::object();
  for (const auto& [reading, text] : d.feedback) feedback[reading] = text;
  out["feedback"] = std::move(feedback);
  out["unsupported"] = ordered_json::array();
  for (const auto& name : d.unsupported) out["unsupported"].push_back(name);
  out["repliesReceived"] = d.repliesReceived;
  out["requestsFailed"] = d.requestsFailed;
  out["staleReplies"] = d.staleReplies;
  out["roundTripMs"] = d.roundTripMs;
  out["lastReplyAt"] = core::json_or_null(d.lastReplyAt);
  out["lastReplyHex"] = d.lastReplyHex;
  return out;
}

ordered_json to_json(const ChannelState& s) {
  ordered_json out = ordered_json::object();
  out["status"] = channel_status_json(s.status);
  out["statusDetail"] = s.statusDetail;
  out["lastError"] = core::json_or_null(s.lastError);
  out["exposureAuto"] = s.exposureAuto;
  out["shutterCode"] = s.shutterCode;
  out["exposureTime"] = s.exposureTime;
  out["iris"] = s.iris;
  out["iso"] = s.iso;
  out["gainRaw"] = s.gainRaw;
  out["backlight"] = s.backlight;
  out["exposureCompensation"] = s.exposureCompensation;
  out["flicker"] = s.flicker;
  out["wbMode"] = s.wbMode;
  out["colorTemperature"] = s.colorTemperature;
  out["redGain"] = s.redGain;
  out["blueGain"] = s.blueGain;
  out["rbRed"] = s.rbRed;
  out["rbBlue"] = s.rbBlue;
  out["focusAuto"] = s.focusAuto;
  out["focusPosition"] = s.focusPosition;
  out["brightness"] = s.brightness;
  out["contrast"] = s.contrast;
  out["saturation"] = s.saturation;
  out["sharpness"] = s.sharpness;
  out["hue"] = s.hue;
  out["imageStyle"] = s.imageStyle;
  out["panDegrees"] = s.panDegrees;
  out["tiltDegrees"] = s.tiltDegrees;
  out["zoomRatio"] = s.zoomRatio;
  out["wbChannel"] = s.wbChannel;
  out["gainLabel"] = s.gainLabel;
  out["shutterLabel"] = s.shutterLabel;
  out["awLegacy"] = s.awLegacy;
  out["focusLabel"] = s.focusLabel;
  out["isRecording"] = s.isRecording;
  out["recordSeconds"] = s.recordSeconds;
  out["card"] = card_status_json(s.card);
  out["orientation"] = s.orientation;
  out["aiTracking"] = s.aiTracking;
  out["trackMode"] = s.trackMode;
  out["trackSpeed"] = s.trackSpeed;
  out["trackPanAuto"] = s.trackPanAuto;
  out["trackPanSpeed"] = s.trackPanSpeed;
  out["trackPitchAuto"] = s.trackPitchAuto;
  out["trackPitchSpeed"] = s.trackPitchSpeed;
  out["autoZoom"] = s.autoZoom;
  out["onlyMe"] = s.onlyMe;
  out["convergingShutter"] = s.convergingShutter;
  out["supportsDirectShutter"] = core::json_or_null(s.supportsDirectShutter);
  out["lastPreset"] = core::json_or_null(s.lastPreset);
  out["diagnostics"] = to_json(s.diagnostics);
  return out;
}

std::string serialize_channel_state(const ChannelState& state) { return core::write_json_compact(to_json(state)); }

}  // namespace tavrin::channel

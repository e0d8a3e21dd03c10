/*
 * Turns a channel's cached state into the JSON object for the "channel-state" payload and into its
 * compact text, and gives a new ChannelState its starting camera settings. Each struct has a
 * json_fields function that lists its members as name/value pairs in output order.
 * core::write_record walks that tuple to build the object key by key. A member whose type needs
 * its own form carries a written_as converter: the status becomes its name, the card becomes an
 * object or null, and the feedback map becomes an object. to_json and serialize_channel_state are
 * thin wrappers over these tuples.
 */
#include "channel/channel_state.hpp"

#include "core/json_record.hpp"
#include "core/json_writer.hpp"

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <tuple>

namespace tavrin::channel {

using nlohmann::ordered_json;

// Each of the four enumerators returns its own lower-case name. A value outside the four, such as
// one cast from an out-of-range byte, falls past the switch and is named offline.
std::string_view channel_status_name(ChannelStatus status) {
  switch (status) {
    case ChannelStatus::Offline: return "offline";
    case ChannelStatus::Connecting: return "connecting";
    case ChannelStatus::Online: return "online";
    case ChannelStatus::Failed: return "failed";
  }
  return "offline";
}

// Wraps the name as a JSON string, so Online is written as "online" rather than as the enum's
// number 2.
ordered_json channel_status_json(ChannelStatus status) { return std::string(channel_status_name(status)); }

// An absent card becomes JSON null. A present one becomes an object whose keys stay in insertion
// order (present, then secondsLeft), because ordered_json keeps that order.
ordered_json card_status_json(const std::optional<CardStatus>& card) {
  if (!card) return nullptr;
  ordered_json out = ordered_json::object();
  out["present"] = card->present;
  out["secondsLeft"] = card->secondsLeft;
  return out;
}

namespace {

// The camera's settings before anything has been read from it.
desk::CameraSettings new_channel_settings() {
  desk::CameraSettings s;
  s.exposureAuto = true;
  s.shutterCode = 30;
  s.iso = 100;
  // 9 is the middle of the 0..18 range that the exposure executor clamps compensation to.
  s.exposureCompensation = 9;
  s.backlight = false;
  s.flicker = 1;
  s.wbMode = 0;
  // 5600 lies inside the 2000..10000 Kelvin range that VISCA colour temperature sends are clamped
  // to.
  s.colorTemperature = 5600;
  s.redGain = 128;
  s.blueGain = 128;
  s.rbRed = 18;
  s.rbBlue = 18;
  s.focusAuto = true;
  s.focusPosition = 50;
  s.imageStyle = 0;
  s.brightness = 50;
  s.contrast = 50;
  s.saturation = 50;
  s.sharpness = 50;
  s.hue = 50;
  return s;
}

// std::map iterates its keys in sorted order, so the readings come out alphabetically. An empty
// map gives {} rather than null.
ordered_json feedback_json(const std::map<std::string, std::string>& feedback) {
  ordered_json out = ordered_json::object();
  for (const auto& [reading, text] : feedback) out[reading] = text;
  return out;
}

// Lists the diagnostics members in output order for core::write_record. Only feedback needs a
// converter; the other members are written by their own types' rules.
auto json_fields(const ChannelDiagnostics& d) {
  using core::member;
  return std::tuple{member("feedback", d.feedback, core::written_as(&feedback_json)),
                    member("unsupported", d.unsupported),
                    member("repliesReceived", d.repliesReceived),
                    member("requestsFailed", d.requestsFailed),
                    member("staleReplies", d.staleReplies),
                    member("roundTripMs", d.roundTripMs),
                    member("lastReplyAt", d.lastReplyAt),
                    member("lastReplyHex", d.lastReplyHex)};
}

// The camera's settings sit among the channel's own fields, in the order of
// the event; a test checks that every one of them is here.
auto json_fields(const ChannelState& s) {
  using core::member;
  // The tuple's order is the JSON key order, and it holds 51 members, matching the header's key
  // count. A field added to ChannelState or CameraSettings must also be added here, or it is left
  // out of the payload.
  return std::tuple{member("status", s.status, core::written_as(&channel_status_json)),
                    member("statusDetail", s.statusDetail),
                    member("lastError", s.lastError),
                    member("exposureAuto", s.exposureAuto),
                    member("shutterCode", s.shutterCode),
                    member("exposureTime", s.exposureTime),
                    member("iris", s.iris),
                    member("iso", s.iso),
                    member("gainRaw", s.gainRaw),
                    member("backlight", s.backlight),
                    member("exposureCompensation", s.exposureCompensation),
                    member("flicker", s.flicker),
                    member("wbMode", s.wbMode),
                    member("colorTemperature", s.colorTemperature),
                    member("redGain", s.redGain),
                    member("blueGain", s.blueGain),
                    member("rbRed", s.rbRed),
                    member("rbBlue", s.rbBlue),
                    member("focusAuto", s.focusAuto),
                    member("focusPosition", s.focusPosition),
                    member("brightness", s.brightness),
                    member("contrast", s.contrast),
                    member("saturation", s.saturation),
                    member("sharpness", s.sharpness),
                    member("hue", s.hue),
                    member("imageStyle", s.imageStyle),
                    member("panDegrees", s.panDegrees),
                    member("tiltDegrees", s.tiltDegrees),
                    member("zoomRatio", s.zoomRatio),
                    member("wbChannel", s.wbChannel),
                    member("gainLabel", s.gainLabel),
                    member("shutterLabel", s.shutterLabel),
                    member("awLegacy", s.awLegacy),
                    member("focusLabel", s.focusLabel),
                    member("isRecording", s.isRecording),
                    member("recordSeconds", s.recordSeconds),
                    member("card", s.card, core::written_as(&card_status_json)),
                    member("orientation", s.orientation),
                    member("aiTracking", s.aiTracking),
                    member("trackMode", s.trackMode),
                    member("trackSpeed", s.trackSpeed),
                    member("trackPanAuto", s.trackPanAuto),
                    member("trackPanSpeed", s.trackPanSpeed),
                    member("trackPitchAuto", s.trackPitchAuto),
                    member("trackPitchSpeed", s.trackPitchSpeed),
                    member("autoZoom", s.autoZoom),
                    member("onlyMe", s.onlyMe),
                    member("convergingShutter", s.convergingShutter),
                    member("supportsDirectShutter", s.supportsDirectShutter),
                    member("lastPreset", s.lastPreset),
                    member("diagnostics", s.diagnostics)};
}

}  // namespace

// The CameraSettings base is copied from new_channel_settings, and the channel's own fields then
// take their in-class defaults. Any two default-constructed states therefore compare equal under
// the defaulted operator==.
ChannelState::ChannelState() : desk::CameraSettings(new_channel_settings()) {}

// Diagnostics are written through the same record machinery as the full state, so a nested object
// and a standalone one have the same key order.
ordered_json to_json(const ChannelDiagnostics& diagnostics) { return core::write_record(json_fields(diagnostics)); }

ordered_json to_json(const ChannelState& state) { return core::write_record(json_fields(state)); }

// The ordered_json object is built first and then written compactly, so the text keeps the tuple's
// key order.
std::string serialize_channel_state(const ChannelState& state) { return core::write_json_compact(to_json(state)); }

}  // namespace tavrin::channel

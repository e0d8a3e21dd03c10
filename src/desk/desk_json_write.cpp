#include "desk/desk_json_write.hpp"

#include "core/json_writer.hpp"
#include "desk/enum_names.hpp"
#include "platform/secret_seal.hpp"

#include <cmath>

namespace tavrin::desk {
namespace {

using Json = nlohmann::ordered_json;

template <typename Value>
Json optional_or_null(const std::optional<Value>& value) {
  if (!value) return nullptr;
  if constexpr (std::is_class_v<Value> && !std::is_same_v<Value, std::string>)
    return to_json(*value);
  else
    return *value;
}

// Every password the desk holds: the channels' and the tally source's.
std::vector<std::string*> passwords_of(Desk& desk) {
  std::vector<std::string*> out;
  for (auto& channel : desk.channels) out.push_back(&channel.password);
  out.push_back(&desk.tally.password);
  return out;
}

}  // namespace

Json to_json(const Desk& desk) {
  Json out = Json::object();
  Json channels = Json::array();
  for (const auto& channel : desk.channels) channels.push_back(to_json(channel));
  out["channels"] = std::move(channels);
  out["viewMode"] = desk.viewMode;
  out["speeds"] = to_json(desk.speeds);
  out["tally"] = to_json(desk.tally);
  out["midiMap"] = to_json(desk.midiMap);
  out["control"] = to_json(desk.control);
  if (desk.cameraState) out["cameraState"] = to_json(*desk.cameraState);
  out["presetTrackingDelay"] = desk.presetTrackingDelay;
  return out;
}

Json to_json(const ChannelConfig& channel) {
  Json out = Json::object();
  out["id"] = channel.id;
  out["name"] = channel.name;
  out["host"] = channel.host;
  out["port"] = channel.port;
  out["isEnabled"] = channel.isEnabled;
  out["recordArmed"] = channel.recordArmed;
  out["protocolKind"] = name_of(channel.protocolKind);
  out["viscaTransport"] = name_of(channel.viscaTransport);
  out["username"] = channel.username;
  out["password"] = channel.password;
  out["ndiSource"] = channel.ndiSource;
  out["tallyKey"] = optional_or_null(channel.tallyKey);
  out["midiBinding"] = optional_or_null(channel.midiBinding);
  out["presetTracking"] = preset_map_json(channel.presetTracking);
  out["presetFocus"] = preset_map_json(channel.presetFocus);
  out["presetAdvancedTracking"] = preset_map_json(channel.presetAdvancedTracking);
  out["presetStored"] = channel.presetStored;
  out["presetExposure"] = preset_map_json(channel.presetExposure);
  out["expRecallEnabled"] = channel.expRecallEnabled;
  return out;
}

Json to_json(const Speeds& speeds) {
  return Json{{"pan", speeds.pan}, {"tilt", speeds.tilt}, {"zoom", speeds.zoom}};
}

Json to_json(const TallyConfig& tally) {
  return Json{{"kind", name_of(tally.kind)},
              {"host", tally.host},
              {"port", tally.port},
              {"password", tally.password}};
}

Json to_json(const MidiControlMap& map) {
  Json bindings = Json::object();
  for (const auto& [key, binding] : map.bindings) bindings[key] = to_json(binding);
  Json out = Json::object();
  out["bindings"] = std::move(bindings);
  return out;
}

Json to_json(const MidiBinding& binding) {
  return Json{{"kind", name_of(binding.kind)}, {"channel", binding.channel}, {"number", binding.number}};
}

Json to_json(const ControlConfig& control) {
  return Json{{"enabled", control.enabled}, {"port", control.port}};
}

Json to_json(const CameraState& state) {
  Json cameras = Json::array();
  for (const auto& camera : state.cameras) cameras.push_back(to_json(camera));
  Json out = Json::object();
  out["takenAt"] = state.takenAt;
  out["cameras"] = std::move(cameras);
  return out;
}

Json to_json(const StoredCamera& camera) {
  Json out = Json::object();
  out["id"] = camera.id;
  out["name"] = camera.name;
  out["settings"] = to_json(camera.settings);
  return out;
}

Json to_json(const CameraSettings& s) {
  return Json{{"exposureAuto", s.exposureAuto},
              {"shutterCode", s.shutterCode},
              {"iso", s.iso},
              {"exposureCompensation", s.exposureCompensation},
              {"backlight", s.backlight},
              {"flicker", s.flicker},
              {"wbMode", s.wbMode},
              {"colorTemperature", s.colorTemperature},
              {"redGain", s.redGain},
              {"blueGain", s.blueGain},
              {"rbRed", s.rbRed},
              {"rbBlue", s.rbBlue},
              {"focusAuto", s.focusAuto},
              {"focusPosition", s.focusPosition},
              {"imageStyle", s.imageStyle},
              {"brightness", s.brightness},
              {"contrast", s.contrast},
              {"saturation", s.saturation},
              {"sharpness", s.sharpness},
              {"hue", s.hue}};
}

Json to_json(const PresetExposure& e) {
  return Json{{"exposureAuto", e.exposureAuto},
              {"shutterCode", e.shutterCode},
              {"iso", e.iso},
              {"exposureCompensation", e.exposureCompensation},
              {"backlight", e.backlight},
              {"flicker", e.flicker}};
}

Json to_json(const PresetAdvancedTracking& t) {
  return Json{{"onlyMe", t.onlyMe}, {"trackMode", t.trackMode}, {"trackSpeed", t.trackSpeed}, {"autoZoom", t.autoZoom}};
}

std::string serialize_desk(const Desk& desk) { return core::write_json_compact(to_json(desk)); }
std::string serialize_speeds(const Speeds& speeds) { return core::write_json_compact(to_json(speeds)); }
std::string serialize_tally_config(const TallyConfig& tally) { return core::write_json_compact(to_json(tally)); }
std::string serialize_midi_control_map(const MidiControlMap& map) { return core::write_json_compact(to_json(map)); }
std::string serialize_midi_binding(const MidiBinding& binding) { return core::write_json_compact(to_json(binding)); }
std::string serialize_camera_state(const CameraState& state) { return core::write_json_compact(to_json(state)); }

core::Result<std::string> serialize_desk_pretty(const Desk& desk) {
  // The JSON form of a value that is not finite is null, which no reader takes
  // back: such a file would cost the whole desk at the next start.
  if (!std::isfinite(desk.presetTrackingDelay)) return core::fail("the preset tracking delay is not a finite number");
  Desk sealed = desk;
  for (auto* password : passwords_of(sealed)) {
    if (password->empty()) continue;
    auto value = platform::seal_secret(*password);
    if (!value) return core::fail("a password could not be sealed (" + value.error() + ")");
    *password = std::move(*value);
  }
  return core::write_json_pretty(to_json(sealed));
}

}  // namespace tavrin::desk

/*
 * Turns each desk record into a JSON tree through its field table. The tree becomes compact text,
 * or, for desk.json, pretty text written from a copy whose non-empty passwords are sealed. The
 * caller's desk is never changed.
 */
#include "desk/desk_json_write.hpp"

#include "core/json_writer.hpp"
#include "desk/desk_json_fields.hpp"
#include "desk/enum_names.hpp"
#include "platform/secret_seal.hpp"

#include <cmath>

namespace tavrin::desk {
namespace {

using core::write_record;
using Json = core::JsonTree;

// Every password the desk holds: the channels' and the tally source's.
std::vector<std::string*> passwords_of(Desk& desk) {
  // These are pointers into the desk passed in. They stay valid only while that desk lives and its
  // channel vector is not resized.
  std::vector<std::string*> out;
  for (auto& channel : desk.channels) out.push_back(&channel.password);
  out.push_back(&desk.tally.password);
  return out;
}

}  // namespace

Json to_json(const Desk& desk) { return write_record(json_fields(desk)); }
Json to_json(const ChannelConfig& channel) { return write_record(json_fields(channel)); }
Json to_json(const Speeds& speeds) { return write_record(json_fields(speeds)); }
Json to_json(const TallyConfig& tally) { return write_record(json_fields(tally)); }
Json to_json(const MidiControlMap& map) { return write_record(json_fields(map)); }
Json to_json(const MidiBinding& binding) { return write_record(json_fields(binding)); }
Json to_json(const ControlConfig& control) { return write_record(json_fields(control)); }
Json to_json(const CameraState& state) { return write_record(json_fields(state)); }
Json to_json(const StoredCamera& camera) { return write_record(json_fields(camera)); }
Json to_json(const CameraSettings& settings) { return write_record(json_fields(settings)); }
Json to_json(const PresetExposure& exposure) { return write_record(json_fields(exposure)); }
Json to_json(const PresetAdvancedTracking& tracking) { return write_record(json_fields(tracking)); }

// The map's order sets the key order, and each value is written as a full MidiBinding record.
Json midi_bindings_json(const std::map<std::string, MidiBinding>& bindings) {
  Json out = Json::object();
  for (const auto& [key, binding] : bindings) out[key] = to_json(binding);
  return out;
}

// The compact serialisers write passwords exactly as held, without sealing them.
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
  // Sealing happens on this copy, so the caller's desk keeps its plain passwords.
  Desk sealed = desk;
  for (auto* password : passwords_of(sealed)) {
    // An empty password stays empty rather than being sealed.
    if (password->empty()) continue;
    auto value = platform::seal_secret(*password);
    // One failure abandons the whole save instead of writing a desk with only some passwords
    // sealed.
    if (!value) return core::fail("a password could not be sealed (" + value.error() + ")");
    *password = std::move(*value);
  }
  return core::write_json_pretty(to_json(sealed));
}

}  // namespace tavrin::desk

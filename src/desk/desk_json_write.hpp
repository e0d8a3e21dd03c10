// The desk records as JSON: trees with every field in declaration order, and
// the texts made from them. The compact texts are the command replies and
// carry passwords in plain text; the pretty text is desk.json, where every
// non-empty password is sealed.
#pragma once
#include "core/result.hpp"
#include "desk/desk.hpp"

#include <nlohmann/json.hpp>
#include <string>

namespace tavrin::desk {

nlohmann::ordered_json to_json(const Desk& desk);
nlohmann::ordered_json to_json(const ChannelConfig& channel);
nlohmann::ordered_json to_json(const Speeds& speeds);
nlohmann::ordered_json to_json(const TallyConfig& tally);
nlohmann::ordered_json to_json(const MidiControlMap& map);
nlohmann::ordered_json to_json(const MidiBinding& binding);
nlohmann::ordered_json to_json(const ControlConfig& control);
nlohmann::ordered_json to_json(const CameraState& state);
nlohmann::ordered_json to_json(const StoredCamera& camera);
nlohmann::ordered_json to_json(const CameraSettings& settings);
nlohmann::ordered_json to_json(const PresetExposure& exposure);
nlohmann::ordered_json to_json(const PresetAdvancedTracking& tracking);

// Compact texts.
std::string serialize_desk(const Desk& desk);
std::string serialize_speeds(const Speeds& speeds);
std::string serialize_tally_config(const TallyConfig& tally);
std::string serialize_midi_control_map(const MidiControlMap& map);
std::string serialize_midi_binding(const MidiBinding& binding);
std::string serialize_camera_state(const CameraState& state);

// The desk.json text: two-space indentation, no line break after the closing
// brace, passwords sealed. Fails when a password cannot be sealed or the
// preset tracking delay is not a finite number (null would not read back).
core::Result<std::string> serialize_desk_pretty(const Desk& desk);

}  // namespace tavrin::desk

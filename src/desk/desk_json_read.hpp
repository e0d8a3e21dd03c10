// Reading the desk records from JSON: objects with their keys in any order or
// arrays of their field values in declaration order, enumerations as a name
// or a one-key object, strict integers, preset numbers as object keys. A
// missing field takes its record's default, except in the records whose
// fields are required (MidiBinding, CameraState, StoredCamera, CameraSettings,
// PresetExposure, PresetAdvancedTracking).
#pragma once
#include "core/json_reader.hpp"
#include "core/result.hpp"
#include "desk/desk.hpp"

#include <string_view>

namespace tavrin::desk {

// A desk.json document: leading U+FEFF characters skipped, then one desk and
// only white space. Passwords are taken as they stand (see desk_file.hpp for
// unsealing). Not normalised.
core::Result<Desk> deserialize_desk(std::string_view text);

// presetTrackingDelay: any JSON number that is a finite double.
core::Result<double> parse_json_f64(core::JsonReader& in);
// The same, into `out`.
core::Result<void> read_tracking_delay(core::JsonReader& in, double& out);

core::Result<void> read_json(core::JsonReader& in, Desk& out);
core::Result<void> read_json(core::JsonReader& in, ChannelConfig& out);
core::Result<void> read_json(core::JsonReader& in, Speeds& out);
core::Result<void> read_json(core::JsonReader& in, TallyConfig& out);
core::Result<void> read_json(core::JsonReader& in, MidiControlMap& out);
core::Result<void> read_json(core::JsonReader& in, MidiBinding& out);
core::Result<void> read_json(core::JsonReader& in, ControlConfig& out);
core::Result<void> read_json(core::JsonReader& in, CameraState& out);
core::Result<void> read_json(core::JsonReader& in, StoredCamera& out);
core::Result<void> read_json(core::JsonReader& in, CameraSettings& out);
core::Result<void> read_json(core::JsonReader& in, PresetExposure& out);
core::Result<void> read_json(core::JsonReader& in, PresetAdvancedTracking& out);
core::Result<void> read_json(core::JsonReader& in, ProtocolKind& out);
core::Result<void> read_json(core::JsonReader& in, ViscaTransport& out);
core::Result<void> read_json(core::JsonReader& in, TallyKind& out);
core::Result<void> read_json(core::JsonReader& in, MidiBindingKind& out);

// The preset records: objects keyed by preset number (a repeated number keeps
// its last entry), and the stored numbers (a repeated number counts once).
core::Result<void> deserialize_preset_tracking_map(core::JsonReader& in, std::map<std::int32_t, bool>& out);
core::Result<void> deserialize_preset_focus_map(core::JsonReader& in, std::map<std::int32_t, std::int32_t>& out);
core::Result<void> deserialize_preset_advanced_tracking_map(core::JsonReader& in,
                                                            std::map<std::int32_t, PresetAdvancedTracking>& out);
core::Result<void> deserialize_preset_exposure_map(core::JsonReader& in, std::map<std::int32_t, PresetExposure>& out);
core::Result<void> deserialize_preset_stored(core::JsonReader& in, std::set<std::int32_t>& out);

}  // namespace tavrin::desk

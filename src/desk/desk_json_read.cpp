/*
 * Reads each desk record by handing its field table to the shared record reader, and each
 * enumeration by its name table. Preset maps, the stored-preset set and MIDI bindings go through
 * readers that clear their target first. deserialize_desk strips leading byte order marks and
 * reads on top of the default desk.
 */
#include "desk/desk_json_read.hpp"

#include "core/unicode.hpp"
#include "desk/desk_json_fields.hpp"
#include "desk/enum_names.hpp"

#include <cmath>

namespace tavrin::desk {

using core::read_json;

namespace {

using core::JsonReader;
using core::read_record;
using core::Result;

template <typename Value>
Result<void> read_preset_map(JsonReader& in, std::map<std::int32_t, Value>& out) {
  // Cleared so the read replaces the map's earlier entries instead of merging with them.
  out.clear();
  return in.read_map([&out](std::string key, JsonReader& value_in) -> Result<void> {
    // The key text must parse as an i32 preset number. One key that does not parse fails the whole
    // map.
    auto preset = value_in.parse_i32_key(key);
    if (!preset) return core::fail(std::move(preset.error()));
    // Value-initialised first, so the value is false, 0 or a default record before read_json fills
    // it.
    Value value{};
    if (auto read = read_json(value_in, value); !read) return read;
    // A repeated preset number overwrites the earlier one, so the last entry wins.
    out.insert_or_assign(*preset, std::move(value));
    return {};
  });
}

}  // namespace

Result<void> read_tracking_delay(JsonReader& in, double& out) {
  // Goes through parse_json_f64, so a non-finite delay is refused and out keeps its earlier value.
  auto value = parse_json_f64(in);
  if (!value) return core::fail(std::move(value.error()));
  out = *value;
  return {};
}

Result<Desk> deserialize_desk(std::string_view text) {
  // Reading over desk_default() lets the fields the document leaves out keep their default values.
  return core::read_json_text<Desk>(core::strip_leading_byte_order_marks(text), desk_default());
}

Result<double> parse_json_f64(JsonReader& in) {
  auto value = in.read_f64();
  // A value read_f64 gives back as infinite or NaN becomes a range error at the reader's position.
  if (value && !std::isfinite(*value)) return core::fail(in.error("number out of range"));
  return value;
}

// Every record reader follows this pattern. The field table from desk_json_fields.hpp drives
// read_record, so key names, order and the required fields are defined only there.
Result<void> read_json(JsonReader& in, Desk& out) { return read_record(in, "Desk", json_fields(out)); }
Result<void> read_json(JsonReader& in, ChannelConfig& out) {
  return read_record(in, "ChannelConfig", json_fields(out));
}
Result<void> read_json(JsonReader& in, Speeds& out) { return read_record(in, "Speeds", json_fields(out)); }
Result<void> read_json(JsonReader& in, TallyConfig& out) { return read_record(in, "TallyConfig", json_fields(out)); }
Result<void> read_json(JsonReader& in, MidiControlMap& out) {
  return read_record(in, "MidiControlMap", json_fields(out));
}
Result<void> read_json(JsonReader& in, MidiBinding& out) { return read_record(in, "MidiBinding", json_fields(out)); }
Result<void> read_json(JsonReader& in, ControlConfig& out) {
  return read_record(in, "ControlConfig", json_fields(out));
}
Result<void> read_json(JsonReader& in, CameraState& out) { return read_record(in, "CameraState", json_fields(out)); }
Result<void> read_json(JsonReader& in, StoredCamera& out) { return read_record(in, "StoredCamera", json_fields(out)); }
Result<void> read_json(JsonReader& in, CameraSettings& out) {
  return read_record(in, "CameraSettings", json_fields(out));
}
Result<void> read_json(JsonReader& in, PresetExposure& out) {
  return read_record(in, "PresetExposure", json_fields(out));
}
Result<void> read_json(JsonReader& in, PresetAdvancedTracking& out) {
  return read_record(in, "PresetAdvancedTracking", json_fields(out));
}

// Enumerations resolve through the name tables in enum_names.hpp.
Result<void> read_json(JsonReader& in, ProtocolKind& out) {
  return core::read_enum(in, "ProtocolKind", kProtocolKindNames, out);
}
Result<void> read_json(JsonReader& in, ViscaTransport& out) {
  return core::read_enum(in, "ViscaTransport", kViscaTransportNames, out);
}
Result<void> read_json(JsonReader& in, TallyKind& out) { return core::read_enum(in, "TallyKind", kTallyKindNames, out); }
Result<void> read_json(JsonReader& in, MidiBindingKind& out) {
  return core::read_enum(in, "MidiBindingKind", kMidiBindingKindNames, out);
}

Result<void> read_midi_bindings(JsonReader& in, std::map<std::string, MidiBinding>& out) {
  // Cleared first. The keys are taken as given, and a repeated key keeps its last binding.
  out.clear();
  return in.read_map([&out](std::string key, JsonReader& value_in) -> Result<void> {
    MidiBinding binding;
    if (auto read = read_json(value_in, binding); !read) return read;
    out.insert_or_assign(std::move(key), binding);
    return {};
  });
}

Result<void> deserialize_preset_tracking_map(JsonReader& in, std::map<std::int32_t, bool>& out) {
  return read_preset_map(in, out);
}
Result<void> deserialize_preset_focus_map(JsonReader& in, std::map<std::int32_t, std::int32_t>& out) {
  return read_preset_map(in, out);
}
Result<void> deserialize_preset_advanced_tracking_map(JsonReader& in,
                                                      std::map<std::int32_t, PresetAdvancedTracking>& out) {
  return read_preset_map(in, out);
}
Result<void> deserialize_preset_exposure_map(JsonReader& in, std::map<std::int32_t, PresetExposure>& out) {
  return read_preset_map(in, out);
}

Result<void> deserialize_preset_stored(JsonReader& in, std::set<std::int32_t>& out) {
  out.clear();
  // Set insertion drops duplicates. An element that is not an i32 fails the whole list.
  return in.read_list([&out](JsonReader& element) -> Result<void> {
    auto preset = element.read_i32();
    if (!preset) return core::fail(std::move(preset.error()));
    out.insert(*preset);
    return {};
  });
}

}  // namespace tavrin::desk

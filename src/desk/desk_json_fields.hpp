// The field tables of the desk records: keys in declaration order, which both
// the readers and the writers follow.
#pragma once
#include "core/json_record.hpp"
#include "desk/desk.hpp"
#include "desk/desk_json_read.hpp"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>

namespace tavrin::desk {

// MIDI bindings are an object keyed by catalogue key strings, read and written by these two
// functions.
core::Result<void> read_midi_bindings(core::JsonReader& in, std::map<std::string, MidiBinding>& out);
core::JsonTree midi_bindings_json(const std::map<std::string, MidiBinding>& bindings);

// A preset map: an object keyed by the preset numbers' decimal text, in ascending order.
template <typename Value>
core::JsonTree preset_map_json(const std::map<std::int32_t, Value>& map) {
  // Keys come from std::to_string in the map's numeric order. Presets 2 and 10 are written as "2"
  // then "10", not in string order.
  core::JsonTree out = core::JsonTree::object();
  for (const auto& [preset, value] : map) out[std::to_string(preset)] = core::json_value(value);
  return out;
}

// The codec of a preset map read with `read`.
template <typename Read>
auto preset_map_codec(Read read) {
  // The writer is the same for every preset map; only the reader differs per value type.
  return core::Codec{read, [](const auto& map) { return preset_map_json(map); }};
}

// Reading refuses a non-finite delay, while writing emits the double as it stands.
// serialize_desk_pretty checks finiteness before it gets here.
inline const core::Codec kTrackingDelayCodec{&read_tracking_delay, [](double delay) { return core::JsonTree(delay); }};

// The stored presets are read as a list of i32 values. The set writes them in ascending order,
// each number once.
inline const core::Codec kPresetStoredCodec{
    &deserialize_preset_stored, [](const std::set<std::int32_t>& presets) { return core::json_value(presets); }};

// Stripping const lets one json_fields overload serve the readers, which pass a mutable record,
// and the writers, which pass a const one.
template <typename Self, typename Record>
concept RecordOf = std::is_same_v<std::remove_const_t<Self>, Record>;

template <typename Self>
  requires RecordOf<Self, Desk>
auto json_fields(Self& d) {
  using core::member;
  // The order in each tuple is the order the writers emit keys and the order of values in a
  // record's array form. Reordering entries changes what array-form files mean. Fields made with
  // member may be missing on read; fields made with must are the required ones.
  return std::tuple{member("channels", d.channels),
                    member("viewMode", d.viewMode),
                    member("speeds", d.speeds),
                    member("tally", d.tally),
                    member("midiMap", d.midiMap),
                    member("control", d.control),
                    member("cameraState", d.cameraState).omitted_when_absent(),
                    member("presetTrackingDelay", d.presetTrackingDelay, kTrackingDelayCodec)};
}

template <typename Self>
  requires RecordOf<Self, ChannelConfig>
auto json_fields(Self& c) {
  using core::member;
  // Both passwords stay plain here; sealing happens only in serialize_desk_pretty.
  return std::tuple{member("id", c.id),
                    member("name", c.name),
                    member("host", c.host),
                    member("port", c.port),
                    member("isEnabled", c.isEnabled),
                    member("recordArmed", c.recordArmed),
                    member("protocolKind", c.protocolKind),
                    member("viscaTransport", c.viscaTransport),
                    member("username", c.username),
                    member("password", c.password),
                    member("ndiSource", c.ndiSource),
                    member("tallyKey", c.tallyKey),
                    member("midiBinding", c.midiBinding),
                    member("presetTracking", c.presetTracking, preset_map_codec(&deserialize_preset_tracking_map)),
                    member("presetFocus", c.presetFocus, preset_map_codec(&deserialize_preset_focus_map)),
                    member("presetAdvancedTracking", c.presetAdvancedTracking,
                           preset_map_codec(&deserialize_preset_advanced_tracking_map)),
                    member("presetStored", c.presetStored, kPresetStoredCodec),
                    member("presetExposure", c.presetExposure, preset_map_codec(&deserialize_preset_exposure_map)),
                    member("expRecallEnabled", c.expRecallEnabled)};
}

template <typename Self>
  requires RecordOf<Self, Speeds>
auto json_fields(Self& s) {
  // Range normalisation of the speeds is not done here; these fields read any value their type
  // takes.
  return std::tuple{core::member("pan", s.pan), core::member("tilt", s.tilt), core::member("zoom", s.zoom)};
}

template <typename Self>
  requires RecordOf<Self, TallyConfig>
auto json_fields(Self& t) {
  return std::tuple{core::member("kind", t.kind), core::member("host", t.host), core::member("port", t.port),
                    core::member("password", t.password)};
}

template <typename Self>
  requires RecordOf<Self, MidiControlMap>
auto json_fields(Self& m) {
  // The custom codec reads and writes the bindings as a keyed object through the functions
  // declared above.
  return std::tuple{core::member("bindings", m.bindings, core::Codec{&read_midi_bindings, &midi_bindings_json})};
}

template <typename Self>
  requires RecordOf<Self, MidiBinding>
auto json_fields(Self& b) {
  // All three fields are required, so a binding missing any one of them fails to read.
  return std::tuple{core::must("kind", b.kind), core::must("channel", b.channel), core::must("number", b.number)};
}

template <typename Self>
  requires RecordOf<Self, ControlConfig>
auto json_fields(Self& c) {
  return std::tuple{core::member("enabled", c.enabled), core::member("port", c.port)};
}

template <typename Self>
  requires RecordOf<Self, CameraState>
auto json_fields(Self& s) {
  // A stored camera state needs both its time and its list of cameras.
  return std::tuple{core::must("takenAt", s.takenAt), core::must("cameras", s.cameras)};
}

template <typename Self>
  requires RecordOf<Self, StoredCamera>
auto json_fields(Self& c) {
  // id, name and settings are all required for a stored camera.
  return std::tuple{core::must("id", c.id), core::must("name", c.name), core::must("settings", c.settings)};
}

// The exposure fields that a stored camera state and a preset's exposure share,
// in the order both records begin with.
template <typename Self>
auto exposure_fields(Self& e) {
  using core::must;
  // Exposure settings and camera settings both begin with these six fields. The two records' array
  // forms therefore share their first six positions.
  return std::tuple{must("exposureAuto", e.exposureAuto),
                    must("shutterCode", e.shutterCode),
                    must("iso", e.iso),
                    must("exposureCompensation", e.exposureCompensation),
                    must("backlight", e.backlight),
                    must("flicker", e.flicker)};
}

// PresetExposure is an alias of ExposureSettings, so this overload serves both names.
template <typename Self>
  requires RecordOf<Self, PresetExposure>
auto json_fields(Self& e) {
  // A preset exposure is exactly the six shared fields, all required.
  return exposure_fields(e);
}

template <typename Self>
  requires RecordOf<Self, CameraSettings>
auto json_fields(Self& s) {
  using core::member;
  using core::must;
  // The exposure fields come first, matching the order of the base class. rbRed and rbBlue use
  // member, so they alone may be missing and then keep their default of 18.
  return std::tuple_cat(exposure_fields(s), std::tuple{must("wbMode", s.wbMode),
                                                       must("colorTemperature", s.colorTemperature),
                                                       must("redGain", s.redGain),
                                                       must("blueGain", s.blueGain),
                                                       member("rbRed", s.rbRed),
                                                       member("rbBlue", s.rbBlue),
                                                       must("focusAuto", s.focusAuto),
                                                       must("focusPosition", s.focusPosition),
                                                       must("imageStyle", s.imageStyle),
                                                       must("brightness", s.brightness),
                                                       must("contrast", s.contrast),
                                                       must("saturation", s.saturation),
                                                       must("sharpness", s.sharpness),
                                                       must("hue", s.hue)});
}

template <typename Self>
  requires RecordOf<Self, PresetAdvancedTracking>
auto json_fields(Self& t) {
  using core::must;
  // Every tracking field is required; a preset's tracking record with one missing fails the whole
  // preset map.
  return std::tuple{must("onlyMe", t.onlyMe), must("trackMode", t.trackMode), must("trackSpeed", t.trackSpeed),
                    must("autoZoom", t.autoZoom)};
}

}  // namespace tavrin::desk

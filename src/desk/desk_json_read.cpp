#include "desk/desk_json_read.hpp"

#include "core/unicode.hpp"
#include "desk/enum_names.hpp"

#include <cmath>

namespace tavrin::desk {

using core::read_json;

namespace {

using core::field;
using core::JsonReader;
using core::required;
using core::Result;

template <typename Value>
Result<void> read_preset_map(JsonReader& in, std::map<std::int32_t, Value>& out) {
  out.clear();
  return in.read_map([&out](std::string key, JsonReader& value_in) -> Result<void> {
    auto preset = value_in.parse_i32_key(key);
    if (!preset) return core::fail(std::move(preset.error()));
    Value value{};
    if (auto read = read_json(value_in, value); !read) return read;
    out.insert_or_assign(*preset, std::move(value));
    return {};
  });
}

}  // namespace

Result<void> read_tracking_delay(JsonReader& in, double& out) {
  auto value = parse_json_f64(in);
  if (!value) return core::fail(std::move(value.error()));
  out = *value;
  return {};
}

Result<Desk> deserialize_desk(std::string_view text) {
  return core::read_json_text<Desk>(core::strip_leading_byte_order_marks(text), desk_default());
}

Result<double> parse_json_f64(JsonReader& in) {
  auto value = in.read_f64();
  if (value && !std::isfinite(*value)) return core::fail(in.error("number out of range"));
  return value;
}

Result<void> read_json(JsonReader& in, Desk& out) {
  return in.read_record("Desk", {
                                    field("channels", out.channels),
                                    field("viewMode", out.viewMode),
                                    field("speeds", out.speeds),
                                    field("tally", out.tally),
                                    field("midiMap", out.midiMap),
                                    field("control", out.control),
                                    field("cameraState", out.cameraState),
                                    field("presetTrackingDelay", out.presetTrackingDelay, read_tracking_delay),
                                });
}

Result<void> read_json(JsonReader& in, ChannelConfig& out) {
  return in.read_record(
      "ChannelConfig",
      {
          field("id", out.id),
          field("name", out.name),
          field("host", out.host),
          field("port", out.port),
          field("isEnabled", out.isEnabled),
          field("recordArmed", out.recordArmed),
          field("protocolKind", out.protocolKind),
          field("viscaTransport", out.viscaTransport),
          field("username", out.username),
          field("password", out.password),
          field("ndiSource", out.ndiSource),
          field("tallyKey", out.tallyKey),
          field("midiBinding", out.midiBinding),
          field("presetTracking", out.presetTracking, deserialize_preset_tracking_map),
          field("presetFocus", out.presetFocus, deserialize_preset_focus_map),
          field("presetAdvancedTracking", out.presetAdvancedTracking, deserialize_preset_advanced_tracking_map),
          field("presetStored", out.presetStored, deserialize_preset_stored),
          field("presetExposure", out.presetExposure, deserialize_preset_exposure_map),
          field("expRecallEnabled", out.expRecallEnabled),
      });
}

Result<void> read_json(JsonReader& in, Speeds& out) {
  return in.read_record("Speeds", {field("pan", out.pan), field("tilt", out.tilt), field("zoom", out.zoom)});
}

Result<void> read_json(JsonReader& in, TallyConfig& out) {
  return in.read_record("TallyConfig", {field("kind", out.kind), field("host", out.host), field("port", out.port),
                                        field("password", out.password)});
}

Result<void> read_json(JsonReader& in, MidiControlMap& out) {
  auto bindings = [](JsonReader& map_in, std::map<std::string, MidiBinding>& map) -> Result<void> {
    map.clear();
    return map_in.read_map([&map](std::string key, JsonReader& value_in) -> Result<void> {
      MidiBinding binding;
      if (auto read = read_json(value_in, binding); !read) return read;
      map.insert_or_assign(std::move(key), binding);
      return {};
    });
  };
  return in.read_record("MidiControlMap", {field("bindings", out.bindings, bindings)});
}

Result<void> read_json(JsonReader& in, MidiBinding& out) {
  return in.read_record("MidiBinding", {required("kind", out.kind), required("channel", out.channel),
                                        required("number", out.number)});
}

Result<void> read_json(JsonReader& in, ControlConfig& out) {
  return in.read_record("ControlConfig", {field("enabled", out.enabled), field("port", out.port)});
}

Result<void> read_json(JsonReader& in, CameraState& out) {
  return in.read_record("CameraState", {required("takenAt", out.takenAt), required("cameras", out.cameras)});
}

Result<void> read_json(JsonReader& in, StoredCamera& out) {
  return in.read_record("StoredCamera",
                        {required("id", out.id), required("name", out.name), required("settings", out.settings)});
}

Result<void> read_json(JsonReader& in, CameraSettings& out) {
  return in.read_record("CameraSettings", {
                                              required("exposureAuto", out.exposureAuto),
                                              required("shutterCode", out.shutterCode),
                                              required("iso", out.iso),
                                              required("exposureCompensation", out.exposureCompensation),
                                              required("backlight", out.backlight),
                                              required("flicker", out.flicker),
                                              required("wbMode", out.wbMode),
                                              required("colorTemperature", out.colorTemperature),
                                              required("redGain", out.redGain),
                                              required("blueGain", out.blueGain),
                                              field("rbRed", out.rbRed),
                                              field("rbBlue", out.rbBlue),
                                              required("focusAuto", out.focusAuto),
                                              required("focusPosition", out.focusPosition),
                                              required("imageStyle", out.imageStyle),
                                              required("brightness", out.brightness),
                                              required("contrast", out.contrast),
                                              required("saturation", out.saturation),
                                              required("sharpness", out.sharpness),
                                              required("hue", out.hue),
                                          });
}

Result<void> read_json(JsonReader& in, PresetExposure& out) {
  return in.read_record("PresetExposure", {
                                              required("exposureAuto", out.exposureAuto),
                                              required("shutterCode", out.shutterCode),
                                              required("iso", out.iso),
                                              required("exposureCompensation", out.exposureCompensation),
                                              required("backlight", out.backlight),
                                              required("flicker", out.flicker),
                                          });
}

Result<void> read_json(JsonReader& in, PresetAdvancedTracking& out) {
  return in.read_record("PresetAdvancedTracking", {required("onlyMe", out.onlyMe), required("trackMode", out.trackMode),
                                                   required("trackSpeed", out.trackSpeed),
                                                   required("autoZoom", out.autoZoom)});
}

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
  return in.read_list([&out](JsonReader& element) -> Result<void> {
    auto preset = element.read_i32();
    if (!preset) return core::fail(std::move(preset.error()));
    out.insert(*preset);
    return {};
  });
}

}  // namespace tavrin::desk

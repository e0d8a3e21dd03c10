#include "desk/show_file_write.hpp"

#include "core/json_writer.hpp"
#include "desk/desk_json_write.hpp"
#include "desk/enum_names.hpp"

#include <type_traits>

namespace tavrin::desk {
namespace {

using Json = nlohmann::json;

// A shared desk record in its sorted-key form.
template <typename Record>
Json sorted(const Record& record) {
  return Json(desk::to_json(record));
}

template <typename Value>
Json preset_map(const std::map<std::int32_t, Value>& map) {
  Json out = Json::object();
  for (const auto& [preset, value] : map) {
    if constexpr (std::is_class_v<Value>)
      out[std::to_string(preset)] = sorted(value);
    else
      out[std::to_string(preset)] = value;
  }
  return out;
}

}  // namespace

Json to_json(const ShowChannel& c) {
  Json out = Json::object();
  out["id"] = c.id;
  out["name"] = c.name;
  out["host"] = c.host;
  out["port"] = c.port;
  out["isEnabled"] = c.isEnabled;
  if (c.tallyKey) out["tallyKey"] = *c.tallyKey;
  if (c.midiBinding) out["midiBinding"] = sorted(*c.midiBinding);
  if (c.isRecordArmed) out["isRecordArmed"] = *c.isRecordArmed;
  if (c.protocolKind) out["protocolKind"] = name_of(*c.protocolKind);
  if (c.viscaTransport) out["viscaTransport"] = name_of(*c.viscaTransport);
  if (c.username) out["username"] = *c.username;
  if (c.ndiSource) out["ndiSource"] = *c.ndiSource;
  if (c.presetTracking) out["presetTracking"] = preset_map(*c.presetTracking);
  if (c.presetFocus) out["presetFocus"] = preset_map(*c.presetFocus);
  if (c.presetAdvancedTracking) out["presetAdvancedTracking"] = preset_map(*c.presetAdvancedTracking);
  if (c.presetStored) out["presetStored"] = *c.presetStored;  // ascending
  if (c.presetExposure) out["presetExposure"] = preset_map(*c.presetExposure);
  if (c.isExpRecallEnabled) out["isExpRecallEnabled"] = *c.isExpRecallEnabled;
  return out;
}

Json to_json(const ShowFile& show) {
  Json out = Json::object();
  out["version"] = show.version;
  out["savedAt"] = show.savedAt;
  out["appVersion"] = show.appVersion;
  Json channels = Json::array();
  for (const auto& channel : show.channels) channels.push_back(to_json(channel));
  out["channels"] = std::move(channels);
  out["tally"] = Json{{"kind", name_of(show.tally.kind)}, {"host", show.tally.host}, {"port", show.tally.port}};
  out["viewMode"] = show.viewMode;
  if (show.midiMap) out["midiMap"] = sorted(*show.midiMap);
  if (show.speeds) out["speeds"] = Json{{"pan", show.speeds->pan}, {"tilt", show.speeds->tilt}, {"zoom", show.speeds->zoom}};
  if (show.cameraState) out["cameraState"] = sorted(*show.cameraState);
  if (show.presetTrackingDelay) out["presetTrackingDelay"] = *show.presetTrackingDelay;
  return out;
}

std::string serialize_show_file(const ShowFile& show) { return core::write_json_pretty(to_json(show)); }

}  // namespace tavrin::desk

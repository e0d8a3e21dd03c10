#include "desk/show_file_write.hpp"

#include "core/json_writer.hpp"
#include "desk/desk_json_write.hpp"
#include "desk/enum_names.hpp"


namespace tavrin::desk {
namespace {

using Json = nlohmann::json;

// A shared desk record in its sorted-key form.
template <typename Record>
Json sorted(const Record& record) {
  return Json(desk::to_json(record));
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
  if (c.presetTracking) out["presetTracking"] = Json(desk::preset_map_json(*c.presetTracking));
  if (c.presetFocus) out["presetFocus"] = Json(desk::preset_map_json(*c.presetFocus));
  if (c.presetAdvancedTracking) out["presetAdvancedTracking"] = Json(desk::preset_map_json(*c.presetAdvancedTracking));
  if (c.presetStored) out["presetStored"] = *c.presetStored;  // ascending
  if (c.presetExposure) out["presetExposure"] = Json(desk::preset_map_json(*c.presetExposure));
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

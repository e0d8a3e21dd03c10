#include "desk/show_file_read.hpp"

#include "desk/desk_json_read.hpp"

#include <type_traits>
#include <utility>

namespace tavrin::desk {

using core::read_json;

namespace {

using core::field;
using core::JsonReader;
using core::required;
using core::Result;

// A field reader for an optional entry: null leaves it absent, any other value
// is read with `read`.
template <typename Read>
auto or_null(Read read) {
  return [read](JsonReader& in, auto& out) { return core::read_optional(in, out, read); };
}

}  // namespace

Result<ShowFile> parse_show_file(std::string_view text) { return core::read_json_text<ShowFile>(text); }

Result<void> read_json(JsonReader& in, ShowFile& out) {
  return in.read_record("ShowFile", {
                                        required("version", out.version),
                                        required("savedAt", out.savedAt),
                                        required("appVersion", out.appVersion),
                                        required("channels", out.channels),
                                        required("tally", out.tally),
                                        required("viewMode", out.viewMode),
                                        field("midiMap", out.midiMap),
                                        field("speeds", out.speeds),
                                        field("cameraState", out.cameraState),
                                        field("presetTrackingDelay", out.presetTrackingDelay, or_null(read_tracking_delay)),
                                    });
}

Result<void> read_json(JsonReader& in, ShowChannel& out) {
  return in.read_record(
      "ShowChannel",
      {
          required("id", out.id),
          required("name", out.name),
          required("host", out.host),
          required("port", out.port),
          required("isEnabled", out.isEnabled),
          field("tallyKey", out.tallyKey),
          field("midiBinding", out.midiBinding),
          field("isRecordArmed", out.isRecordArmed),
          field("protocolKind", out.protocolKind),
          field("viscaTransport", out.viscaTransport),
          field("username", out.username),
          field("ndiSource", out.ndiSource),
          field("presetTracking", out.presetTracking, or_null(deserialize_preset_tracking_map)),
          field("presetFocus", out.presetFocus, or_null(deserialize_preset_focus_map)),
          field("presetAdvancedTracking", out.presetAdvancedTracking,
                or_null(deserialize_preset_advanced_tracking_map)),
          field("presetStored", out.presetStored, or_null(deserialize_preset_stored)),
          field("presetExposure", out.presetExposure, or_null(deserialize_preset_exposure_map)),
          field("isExpRecallEnabled", out.isExpRecallEnabled),
      });
}

Result<void> read_json(JsonReader& in, ShowTally& out) {
  return in.read_record("ShowTally", {required("kind", out.kind), required("host", out.host), required("port", out.port)});
}

Result<void> read_json(JsonReader& in, ShowSpeeds& out) {
  return in.read_record("ShowSpeeds", {required("pan", out.pan), required("tilt", out.tilt), required("zoom", out.zoom)});
}

}  // namespace tavrin::desk

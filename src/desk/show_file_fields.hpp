// The field tables of the show file's records, in declaration order. The show
// writer leaves every absent optional entry out.
#pragma once
#include "desk/desk_json_fields.hpp"
#include "desk/show_file.hpp"

#include <tuple>

namespace tavrin::desk {

// Serves both the reader, with a mutable ShowFile, and the writer, with a const one. The tuple
// order is the order in which fields are written.
template <typename Self>
  requires RecordOf<Self, ShowFile>
auto json_fields(Self& s) {
  using core::member;
  using core::must;
  // must marks the six keys a show cannot lack. The four later entries use member with
  // omitted_when_absent, so the writer drops them when they are unset. The tracking delay is
  // wrapped in or_null(kTrackingDelayCodec), so an explicit null reads as absent.
  return std::tuple{must("version", s.version),
                    must("savedAt", s.savedAt),
                    must("appVersion", s.appVersion),
                    must("channels", s.channels),
                    must("tally", s.tally),
                    must("viewMode", s.viewMode),
                    member("midiMap", s.midiMap).omitted_when_absent(),
                    member("speeds", s.speeds).omitted_when_absent(),
                    member("cameraState", s.cameraState).omitted_when_absent(),
                    member("presetTrackingDelay", s.presetTrackingDelay, core::or_null(kTrackingDelayCodec))
                        .omitted_when_absent()};
}

template <typename Self>
  requires RecordOf<Self, ShowChannel>
auto json_fields(Self& c) {
  using core::member;
  using core::must;
  using core::or_null;
  // Only the first five keys use must. Each preset map is read through preset_map_codec, which
  // reuses the matching deserialize_preset_*_map function, and is wrapped in or_null so that null
  // gives an absent map rather than an error.
  return std::tuple{
      must("id", c.id),
      must("name", c.name),
      must("host", c.host),
      must("port", c.port),
      must("isEnabled", c.isEnabled),
      member("tallyKey", c.tallyKey).omitted_when_absent(),
      member("midiBinding", c.midiBinding).omitted_when_absent(),
      member("isRecordArmed", c.isRecordArmed).omitted_when_absent(),
      member("protocolKind", c.protocolKind).omitted_when_absent(),
      member("viscaTransport", c.viscaTransport).omitted_when_absent(),
      member("username", c.username).omitted_when_absent(),
      member("ndiSource", c.ndiSource).omitted_when_absent(),
      member("presetTracking", c.presetTracking, or_null(preset_map_codec(&deserialize_preset_tracking_map)))
          .omitted_when_absent(),
      member("presetFocus", c.presetFocus, or_null(preset_map_codec(&deserialize_preset_focus_map)))
          .omitted_when_absent(),
      member("presetAdvancedTracking", c.presetAdvancedTracking,
             or_null(preset_map_codec(&deserialize_preset_advanced_tracking_map)))
          .omitted_when_absent(),
      member("presetStored", c.presetStored, or_null(kPresetStoredCodec)).omitted_when_absent(),
      member("presetExposure", c.presetExposure, or_null(preset_map_codec(&deserialize_preset_exposure_map)))
          .omitted_when_absent(),
      member("isExpRecallEnabled", c.isExpRecallEnabled).omitted_when_absent()};
}

template <typename Self>
  requires RecordOf<Self, ShowTally>
auto json_fields(Self& t) {
  // Every tally field is required. There is no key for a password, so none can be read or written.
  return std::tuple{core::must("kind", t.kind), core::must("host", t.host), core::must("port", t.port)};
}

template <typename Self>
  requires RecordOf<Self, ShowSpeeds>
auto json_fields(Self& s) {
  // When the speeds object is present, all three values must be present too. They are read as
  // given, not clamped.
  return std::tuple{core::must("pan", s.pan), core::must("tilt", s.tilt), core::must("zoom", s.zoom)};
}

}  // namespace tavrin::desk

/*
 * Converts between the live desk and the show-file records in both directions. Saving copies each
 * channel field by field and turns blank texts and empty preset records into absent entries.
 * Opening builds each channel on top of default_channel for its id, and desk_from_show fills
 * whatever the show lacks from the current desk. No channel password is copied either way; the
 * only password carried over is the current tally password, and only for an obs source.
 */
#include "desk/show_convert.hpp"

#include "core/unicode.hpp"
#include "desk/normalize.hpp"

namespace tavrin::desk {
namespace {

// A blank text is written as absent, so on opening value_or gives back the empty string, not the
// original blank text.
std::optional<std::string> unless_blank(const std::string& text) {
  if (core::is_blank(text)) return std::nullopt;
  return text;
}

// An empty preset map or set becomes absent, and value_or turns absence back into an empty
// container, so the round trip loses nothing.
template <typename Container>
std::optional<Container> unless_empty(const Container& records) {
  if (records.empty()) return std::nullopt;
  return records;
}

ShowChannel show_channel_from(const ChannelConfig& c) {
  ShowChannel out;
  out.id = c.id;
  out.name = c.name;
  out.host = c.host;
  out.port = c.port;
  out.isEnabled = c.isEnabled;
  out.tallyKey = c.tallyKey;
  out.midiBinding = c.midiBinding;
  out.isRecordArmed = c.recordArmed;
  out.protocolKind = c.protocolKind;
  out.viscaTransport = c.viscaTransport;
  out.username = unless_blank(c.username);
  out.ndiSource = unless_blank(c.ndiSource);
  out.presetTracking = unless_empty(c.presetTracking);
  out.presetFocus = unless_empty(c.presetFocus);
  out.presetAdvancedTracking = unless_empty(c.presetAdvancedTracking);
  out.presetStored = unless_empty(c.presetStored);
  out.presetExposure = unless_empty(c.presetExposure);
  out.isExpRecallEnabled = c.expRecallEnabled;
  return out;
}

}  // namespace

ShowFile show_file_from_desk(const Desk& desk, std::string saved_at, std::string app_version) {
  ShowFile show;
  show.version = kShowFormatVersion;
  show.savedAt = std::move(saved_at);
  show.appVersion = std::move(app_version);
  for (const auto& channel : desk.channels) show.channels.push_back(show_channel_from(channel));
  show.tally = {desk.tally.kind, desk.tally.host, desk.tally.port};
  show.viewMode = desk.viewMode;
  show.midiMap = desk.midiMap;
  show.speeds = ShowSpeeds{desk.speeds.pan, desk.speeds.tilt, desk.speeds.zoom};
  show.cameraState = desk.cameraState;
  show.presetTrackingDelay = desk.presetTrackingDelay;
  return show;
}

// An absent record-arm or exposure-recall flag reads as false, an absent protocol as ObsbotTail2
// and an absent transport as EncapsulatedUDP. A blank name keeps whatever name default_channel
// gave.
ChannelConfig show_channel_to_config(const ShowChannel& s) {
  ChannelConfig c = default_channel(s.id);
  if (!core::is_blank(s.name)) c.name = s.name;
  c.host = s.host;
  c.port = s.port;
  c.isEnabled = s.isEnabled;
  c.tallyKey = s.tallyKey;
  c.midiBinding = s.midiBinding;
  c.recordArmed = s.isRecordArmed.value_or(false);
  c.expRecallEnabled = s.isExpRecallEnabled.value_or(false);
  c.protocolKind = s.protocolKind.value_or(ProtocolKind::ObsbotTail2);
  c.viscaTransport = s.viscaTransport.value_or(ViscaTransport::EncapsulatedUDP);
  c.username = s.username.value_or("");
  c.ndiSource = s.ndiSource.value_or("");
  c.presetTracking = s.presetTracking.value_or(decltype(c.presetTracking){});
  c.presetFocus = s.presetFocus.value_or(decltype(c.presetFocus){});
  c.presetAdvancedTracking = s.presetAdvancedTracking.value_or(decltype(c.presetAdvancedTracking){});
  c.presetStored = s.presetStored.value_or(decltype(c.presetStored){});
  c.presetExposure = s.presetExposure.value_or(decltype(c.presetExposure){});
  return c;
}

// The channel list is cleared so that only the show's channels remain, in show order and with
// duplicates. Reducing them to eight is left to normalize_desk_channels.
Desk desk_from_show(const ShowFile& show, const Desk& current) {
  Desk desk;
  desk.channels.clear();
  for (const auto& channel : show.channels) desk.channels.push_back(show_channel_to_config(channel));
  desk.viewMode = normalize_view_mode(show.viewMode);
  desk.tally = {show.tally.kind, show.tally.host, show.tally.port,
                show.tally.kind == TallyKind::Obs ? current.tally.password : std::string()};
  // Speeds from the show are copied unclamped here; clamping happens during normalisation.
  desk.speeds = show.speeds ? Speeds{show.speeds->pan, show.speeds->tilt, show.speeds->zoom} : current.speeds;
  desk.presetTrackingDelay = show.presetTrackingDelay.value_or(current.presetTrackingDelay);
  desk.midiMap = show.midiMap.value_or(MidiControlMap{});
  desk.control = current.control;
  desk.cameraState = show.cameraState;
  return desk;
}

}  // namespace tavrin::desk

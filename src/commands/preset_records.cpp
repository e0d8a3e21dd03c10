/*
 * Keeps the desk's per-preset records on a ChannelConfig in step with the camera.
 * record_stored_preset writes or clears each record from the cached channel state when a preset is
 * stored, forget_preset clears them all, and gather_preset_recall reads them back into a
 * PresetRecall. All records are maps keyed by preset number.
 */
#include "commands/preset_records.hpp"

namespace tavrin::commands {

namespace {

bool is_tracking_kind(desk::ProtocolKind kind) {
  using enum desk::ProtocolKind;
  return kind == ObsbotTail2 || kind == PanasonicAW || kind == KatoVision || kind == ObsbotTailAir;
}

template <typename Map>
std::optional<typename Map::mapped_type> find_record(const Map& records, std::int32_t preset) {
  auto found = records.find(preset);
  if (found == records.end()) return std::nullopt;
  // A copy of the stored value is returned; a missing key gives nullopt.
  return found->second;
}

}  // namespace

bool preset_in_camera_range(desk::ProtocolKind kind, std::int32_t preset) {
  using enum desk::ProtocolKind;
  switch (kind) {
    case ObsbotTail2:
    case GenericVisca:
    case KatoVision:
    case ObsbotTailAir:
      return preset >= 1 && preset <= 255;
    case PanasonicAW:
      return preset >= 1 && preset <= 100;
    case Onvif:
    case PanasonicHcRop:
      return preset >= 1;
  }
  // This is reached only by a kind value outside the enumerators listed above.
  return false;
}

void record_stored_preset(desk::ChannelConfig& channel, desk::ProtocolKind kind, const channel::ChannelState& snapshot,
                          std::int32_t preset) {
  // Storing a preset that is already recorded overwrites its records.
  channel.presetStored.insert(preset);
  if (is_tracking_kind(kind) && snapshot.aiTracking)
    channel.presetTracking[preset] = true;
  else
    channel.presetTracking.erase(preset);
  if (!snapshot.focusAuto)
    channel.presetFocus[preset] = snapshot.focusPosition;
  else
    channel.presetFocus.erase(preset);
  if (kind == desk::ProtocolKind::ObsbotTail2)
    channel.presetAdvancedTracking[preset] = {.onlyMe = snapshot.onlyMe,
                                              .trackMode = snapshot.trackMode,
                                              .trackSpeed = snapshot.trackSpeed,
                                              .autoZoom = snapshot.autoZoom};
  // The cast keeps only the ExposureSettings base part of the snapshot.
  channel.presetExposure[preset] = static_cast<const desk::ExposureSettings&>(snapshot);
}

void forget_preset(desk::ChannelConfig& channel, std::int32_t preset) {
  channel.presetStored.erase(preset);
  channel.presetTracking.erase(preset);
  channel.presetFocus.erase(preset);
  channel.presetAdvancedTracking.erase(preset);
  channel.presetExposure.erase(preset);
}

PresetRecall gather_preset_recall(const desk::ChannelConfig& channel, std::int32_t preset) {
  PresetRecall recall;
  // A preset with no tracking entry recalls with tracking off.
  recall.tracking = find_record(channel.presetTracking, preset).value_or(false);
  recall.focus = find_record(channel.presetFocus, preset);
  recall.advanced = find_record(channel.presetAdvancedTracking, preset);
  // If the channel does not recall exposure, recall.exposure stays empty even when a record
  // exists.
  if (channel.expRecallEnabled) recall.exposure = find_record(channel.presetExposure, preset);
  return recall;
}

}  // namespace tavrin::commands

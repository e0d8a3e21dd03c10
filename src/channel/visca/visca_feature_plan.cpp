// VISCA camera features: recording, orientation, subject tracking and the
// operator's drags.
#include "channel/sequences/recording_step.hpp"
#include "channel/visca/visca_plans.hpp"
#include "transport/visca/visca_commands.hpp"

namespace tavrin::channel {
namespace {

using desk::ProtocolKind;

// A Tail 2 records through its HTTP interface, a Tail Air over OSC (neither
// publishes here: the Tail 2's request publishes itself, the Tail Air's
// stored value shows with the next publication); AW, Kato Vision and ONVIF
// channels are left alone.
ChannelStep set_recording(const PlanInput& input, bool start) {
  // Unlisted kinds, generic VISCA among them, fall to the default and get a VISCA record command.
  switch (input.kind) {
    case ProtocolKind::PanasonicAW:
    case ProtocolKind::KatoVision:
    case ProtocolKind::Onvif:
      return nothing_step();
    case ProtocolKind::ObsbotTail2:
    case ProtocolKind::ObsbotTailAir: {
      ChannelStep step = nothing_step();
      step.store = store_field(&ChannelState::isRecording, start);
      // The store and the sequence go together, so the flag is stored even though no VISCA packet
      // is sent.
      step.sequence = input.kind == ProtocolKind::ObsbotTail2 ? record_on_tail2_step(start) : record_on_tail_air_step(start);
      return step;
    }
    default:
      // The record packet takes 1 to start and 0 to stop, and Record readings are held for it.
      return visca_command(transport::build_visca_record(start ? 1 : 0), ReadingKind::Record,
                           store_field(&ChannelState::isRecording, start));
  }
}

// A Tail Air switches tracking with its track-mode packet (mode 1 or 0) and holds TrackMode
// readings, yet the aiTracking flag is what gets stored.
ChannelStep set_ai_tracking(const PlanInput& input, bool on) {
  auto store = store_field(&ChannelState::aiTracking, on);
  if (input.kind == ProtocolKind::ObsbotTailAir)
    return visca_command(transport::build_visca_track_mode(on ? 1 : 0), ReadingKind::TrackMode, std::move(store));
  // Kato Vision has its own switch packet and its own tracking reading kind.
  if (input.kind == ProtocolKind::KatoVision)
    return visca_command(transport::build_visca_tracking_switch_kato(on), ReadingKind::AiTrackingGeneric,
                         std::move(store));
  return visca_command(transport::build_visca_tracking_switch(on), ReadingKind::AiTracking, std::move(store));
}

ChannelStep set_track_mode(const PlanInput& input, std::int32_t mode) {
  // A Tail Air uses its track-mode packet; other kinds use the track-mode switch packet, and both
  // hold TrackMode readings.
  auto packet = input.kind == ProtocolKind::ObsbotTailAir ? transport::build_visca_track_mode(mode)
                                                          : transport::build_visca_track_mode_switch(mode);
  return visca_command(std::move(packet), ReadingKind::TrackMode, store_field(&ChannelState::trackMode, mode));
}

ChannelStep set_track_speed(const PlanInput& input, std::int32_t speed) {
  // Other cameras take the speed with their own pan and pitch settings.
  const ChannelState& cached = input.state;
  // The pan and pitch values are the cached state's, not a fresh reading, so a stale cache resends
  // stale values alongside the new speed.
  auto packet = input.kind == ProtocolKind::ObsbotTailAir
                    ? transport::build_visca_track_speed(speed)
                    : transport::build_visca_track_speed_full(speed, cached.trackPanAuto, cached.trackPanSpeed,
                                                              cached.trackPitchAuto, cached.trackPitchSpeed);
  return visca_command(std::move(packet), ReadingKind::TrackSpeed, store_field(&ChannelState::trackSpeed, speed));
}

}  // namespace

// Every action type that group_of does not send to another group lands here.
ChannelStep plan_visca_feature(const Action& action, const PlanInput& input) {
  const bool on = action_flag(action);
  const std::int32_t number = action_number(action);
  // Auto zoom and only-me are taken only by a Tail 2.
  const bool tail2 = input.kind == ProtocolKind::ObsbotTail2;
  switch (action.type) {
    case ActionType::SetRecording:
      return set_recording(input, on);
    case ActionType::SetOrientation:
      // Orientation is sent only to the VISCA family; other kinds store nothing.
      if (!is_visca_family(input.kind)) return nothing_step();
      return visca_command(transport::build_visca_orientation(number), ReadingKind::Orientation,
                           store_field(&ChannelState::orientation, number));
    case ActionType::SetAiTracking:
      return set_ai_tracking(input, on);
    case ActionType::SetTrackMode:
      return set_track_mode(input, number);
    case ActionType::SetTrackSpeed:
      return set_track_speed(input, number);
    case ActionType::SetAutoZoom:
      if (!tail2) return nothing_step();
      return visca_command(transport::build_visca_auto_zoom(number), ReadingKind::AutoZoom,
                           store_field(&ChannelState::autoZoom, number));
    case ActionType::SetOnlyMe:
      if (!tail2) return nothing_step();
      return visca_command(transport::build_visca_only_me(on ? 1 : 0), ReadingKind::OnlyMe,
                           store_field(&ChannelState::onlyMe, on));
    case ActionType::SetInteracting:
      // The operator's drag state goes through interaction_step whatever the kind.
      return interaction_step(on);
    default:
      // Unlike the exposure and colour planners, unmatched types here give nothing_step and do not
      // publish.
      return nothing_step();
  }
}

}  // namespace tavrin::channel

// Camera feature actions: recording, orientation, subject tracking and the
// operator's gestures.
#include "channel/executor_groups.hpp"
#include "channel/executor_steps.hpp"
#include "channel/interaction.hpp"
#include "channel/recording_step.hpp"
#include "channel/state_publication.hpp"
#include "channel/store_steps.hpp"
#include "transport/aw/aw_commands.hpp"
#include "transport/visca/visca_commands.hpp"

namespace tavrin::channel {
namespace {

using desk::ProtocolKind;

// Only the VISCA-family kinds take orientation. Any other kind returns before the state is
// touched, so nothing is stored or published for it.
boost::asio::awaitable<void> set_orientation(std::shared_ptr<ChannelRuntime> runtime, ProtocolKind kind,
                                             std::int32_t orientation) {
  if (!is_visca_family(kind)) co_return;
  co_await store_state_field(runtime, &ChannelState::orientation, orientation);
  co_await finish_visca_step(runtime, transport::build_visca_orientation(orientation), ReadingKind::Orientation);
}

boost::asio::awaitable<void> set_ai_tracking(std::shared_ptr<ChannelRuntime> runtime, ProtocolKind kind, bool on) {
  // The state is stored before the kind is chosen, so the desk holds the new setting on every
  // path, including the generic VISCA fallback.
  co_await store_state_field(runtime, &ChannelState::aiTracking, on);
  // Tail Air has no on/off switch here, so tracking is sent as track mode 1 or 0.
  if (kind == ProtocolKind::ObsbotTailAir)
    co_return co_await finish_visca_step(runtime, transport::build_visca_track_mode(on ? 1 : 0),
                                         ReadingKind::TrackMode);
  if (kind == ProtocolKind::KatoVision)
    co_return co_await finish_visca_step(runtime, transport::build_visca_tracking_switch_kato(on),
                                         ReadingKind::AiTrackingGeneric);
  // An AW link takes precedence over the generic VISCA switch, which is used only when the channel
  // has no link.
  if (auto aw = co_await current_link(runtime))
    co_return co_await finish_aw_direct(runtime, std::move(aw), transport::aw_ai_tracking_command(on));
  co_await finish_visca_step(runtime, transport::build_visca_tracking_switch(on), ReadingKind::AiTracking);
}

boost::asio::awaitable<void> set_track_mode(std::shared_ptr<ChannelRuntime> runtime, ProtocolKind kind,
                                            std::int32_t mode) {
  co_await store_state_field(runtime, &ChannelState::trackMode, mode);
  // Tail Air and the other kinds take different track-mode commands, and both are read back as
  // TrackMode.
  auto packet = kind == ProtocolKind::ObsbotTailAir ? transport::build_visca_track_mode(mode)
                                                    : transport::build_visca_track_mode_switch(mode);
  co_await finish_visca_step(runtime, std::move(packet), ReadingKind::TrackMode);
}

boost::asio::awaitable<void> set_track_speed(std::shared_ptr<ChannelRuntime> runtime, ProtocolKind kind,
                                             std::int32_t speed) {
  // The speed is written and the whole state copied under one lock. The pan and pitch settings
  // sent with it therefore come from the same snapshot, and the lock is released before the send
  // is awaited.
  ChannelState cached;
  {
    auto state = co_await runtime->state.lock();
    state->trackSpeed = speed;
    cached = *state;
  }
  // Other cameras take the speed with their own pan and pitch settings.
  auto packet = kind == ProtocolKind::ObsbotTailAir
                    ? transport::build_visca_track_speed(speed)
                    : transport::build_visca_track_speed_full(speed, cached.trackPanAuto, cached.trackPanSpeed,
                                                              cached.trackPitchAuto, cached.trackPitchSpeed);
  // Both command forms are read back as TrackSpeed.
  co_await finish_visca_step(runtime, std::move(packet), ReadingKind::TrackSpeed);
}

boost::asio::awaitable<void> set_auto_zoom(std::shared_ptr<ChannelRuntime> runtime, ProtocolKind kind,
                                           std::int32_t framing) {
  // Auto zoom and only-me act only on Tail 2. Other kinds drop the action without storing or
  // publishing it.
  if (kind != ProtocolKind::ObsbotTail2) co_return;
  co_await store_state_field(runtime, &ChannelState::autoZoom, framing);
  co_await finish_visca_step(runtime, transport::build_visca_auto_zoom(framing), ReadingKind::AutoZoom);
}

boost::asio::awaitable<void> set_only_me(std::shared_ptr<ChannelRuntime> runtime, ProtocolKind kind, bool on) {
  if (kind != ProtocolKind::ObsbotTail2) co_return;
  co_await store_state_field(runtime, &ChannelState::onlyMe, on);
  // Only-me is sent as 1 or 0.
  co_await finish_visca_step(runtime, transport::build_visca_only_me(on ? 1 : 0), ReadingKind::OnlyMe);
}

}  // namespace

boost::asio::awaitable<void> execute_feature_action(std::shared_ptr<ChannelRuntime> runtime, Action action) {
  // The configuration is read for every action, even those that ignore the kind.
  const ProtocolKind kind = (co_await read_channel_config(runtime)).protocolKind;
  switch (action.type) {
    case ActionType::SetRecording:
      co_return co_await apply_recording(runtime, action_flag(action));
    case ActionType::SetOrientation:
      co_return co_await set_orientation(runtime, kind, action_number(action));
    case ActionType::SetAiTracking:
      co_return co_await set_ai_tracking(runtime, kind, action_flag(action));
    case ActionType::SetTrackMode:
      co_return co_await set_track_mode(runtime, kind, action_number(action));
    case ActionType::SetTrackSpeed:
      co_return co_await set_track_speed(runtime, kind, action_number(action));
    case ActionType::SetAutoZoom:
      co_return co_await set_auto_zoom(runtime, kind, action_number(action));
    case ActionType::SetOnlyMe:
      co_return co_await set_only_me(runtime, kind, action_flag(action));
    // Interaction changes only desk state and sends no camera command, so the publication is made
    // here.
    case ActionType::SetInteracting:
      co_await set_interacting(runtime, action_flag(action));
      co_return co_await publish_channel_state(runtime);
    // Action types outside this group are ignored, with no publication.
    default:
      co_return;
  }
}

}  // namespace tavrin::channel

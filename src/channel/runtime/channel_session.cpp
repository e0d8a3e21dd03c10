#include "channel/runtime/channel_session.hpp"

#include "channel/aw/aw_poll.hpp"
#include "channel/hcrop/hcrop_session_task.hpp"
#include "channel/onvif/onvif_session_task.hpp"
#include "channel/runtime/on_strand.hpp"
#include "channel/runtime/state_publication.hpp"
#include "channel/sequences/exposure_sequence_tasks.hpp"
#include "channel/visca/visca_session_task.hpp"
#include "core/timeout.hpp"
#include "core/unicode.hpp"

namespace tavrin::channel {
namespace {

// The steps of a disconnect, a job of the channel's lifecycle queue.
boost::asio::awaitable<void> stop_channel(std::shared_ptr<ChannelRuntime> runtime) {
  // The session's tasks (the session, the record-status task, the delayed
  // re-reads, the OSC follow-up, the gesture time-out) are waited for, so
  // that nothing they were doing reaches the state after the offline status
  // below; and a task still waiting when its runtime stops is never freed, as
  // its waits keep it in the objects it waits on rather than in the
  // runtime's queues.
  co_await runtime->session_tasks->end_members();
  runtime->reading_control = ReadingControl{};
  runtime->visca_link.reset();
  runtime->onvif_session.reset();
  auto hcrop = std::move(runtime->hcrop_session);
  // The slot is empty before the log-out goes out, so no new action takes
  // the session; a camera that does not take the log-out in time loses its
  // connection.
  if (hcrop) co_await logout_hcrop_session(std::move(hcrop), runtime->timing.hcrop.logout);
  runtime->aw_target.reset();
  // Once the links are gone, so that none of these starts again on the old one.
  co_await stop_exposure_sequences(runtime);
  // Actions that ran during the waits above may have started session tasks
  // with a link taken before it went; none outlives the offline status.
  co_await runtime->session_tasks->end_members();
  runtime->converging_shutter = false;
  runtime->iso_stepping = false;
  runtime->state.status = ChannelStatus::Offline;
  runtime->state.statusDetail.clear();
  publish_channel_state(*runtime);
}

}  // namespace

bool wants_session(const desk::ChannelConfig& config) {
  return config.isEnabled && !core::is_blank(config.host);
}

namespace {

// Whether the channel's configuration wants a session, read on its strand.
boost::asio::awaitable<bool> read_wanted(std::shared_ptr<ChannelRuntime> runtime) {
  co_return wants_session(runtime->config);
}

// The steps of a connect, a job of the channel's lifecycle queue.
boost::asio::awaitable<void> restart_channel(std::shared_ptr<ChannelRuntime> runtime) {
  co_await stop_channel(runtime);
  if (!wants_session(runtime->config)) co_return;
  spawn_session_task(std::move(runtime));
}

}  // namespace

boost::asio::awaitable<void> disconnect_channel_session(std::shared_ptr<ChannelRuntime> runtime) {
  auto job = stop_channel(runtime);
  co_await runtime->lifecycle.run(std::move(job));
}

boost::asio::awaitable<void> connect_channel_session(std::shared_ptr<ChannelRuntime> runtime) {
  auto job = restart_channel(runtime);
  co_await runtime->lifecycle.run(std::move(job));
}

boost::asio::awaitable<void> set_channel_status(std::shared_ptr<ChannelRuntime> runtime, ChannelStatus status,
                                                std::string detail) {
  bool changed = false;
  changed = runtime->state.status != status || runtime->state.statusDetail != detail;
  runtime->state.status = status;
  if (status == ChannelStatus::Failed && !detail.empty()) runtime->state.lastError = detail;
  runtime->state.statusDetail = std::move(detail);
  if (changed) publish_channel_state(*runtime);
  co_return;
}

boost::asio::awaitable<void> auto_connect_channels(std::vector<std::shared_ptr<ChannelRuntime>> runtimes) {
  for (auto& runtime : runtimes) {
    auto reading = read_wanted(runtime);
    if (co_await on_strand(runtime, std::move(reading))) co_await connect_channel_session(runtime);
  }
}

void spawn_session_task(std::shared_ptr<ChannelRuntime> runtime) {
  auto& group = *runtime->session_tasks;
  auto strand = runtime->strand;
  group.spawn(std::move(strand), std::string(kSessionTaskName), channel_session_task(std::move(runtime)));
}

boost::asio::awaitable<void> channel_session_task(std::shared_ptr<ChannelRuntime> runtime) {
  auto reconnect_delay = runtime->timing.first_reconnect_delay;
  for (;;) {
    co_await set_channel_status(runtime, ChannelStatus::Connecting, "");
    desk::ChannelConfig config = runtime->config;
    const bool had_been_online = co_await run_camera_session(runtime, std::move(config));
    if (had_been_online) reconnect_delay = runtime->timing.first_reconnect_delay;
    co_await core::sleep_for(reconnect_delay);
    reconnect_delay = next_reconnect_delay(reconnect_delay, runtime->timing);
  }
}

boost::asio::awaitable<bool> run_camera_session(const std::shared_ptr<ChannelRuntime>& runtime,
                                                desk::ChannelConfig config) {
  switch (config.protocolKind) {
    case desk::ProtocolKind::Onvif:
      co_return co_await run_onvif_session(runtime, std::move(config));
    case desk::ProtocolKind::PanasonicHcRop:
      co_return co_await run_hcrop_session(runtime, std::move(config));
    case desk::ProtocolKind::PanasonicAW:
      co_return co_await poll_aw_camera(runtime, std::move(config));
    case desk::ProtocolKind::ObsbotTail2:
    case desk::ProtocolKind::GenericVisca:
    case desk::ProtocolKind::KatoVision:
    case desk::ProtocolKind::ObsbotTailAir:
      co_return co_await run_visca_session(runtime, std::move(config));
  }
  // Not a kind the desk knows: the attempt fails quietly and is retried.
  co_return false;
}

}  // namespace tavrin::channel

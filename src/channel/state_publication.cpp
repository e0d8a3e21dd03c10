#include "channel/state_publication.hpp"

#include "channel/camera_reading.hpp"
#include "transport/visca/visca_link.hpp"

#include <algorithm>

namespace tavrin::channel {

boost::asio::awaitable<ChannelState> snapshot_channel_state(std::shared_ptr<ChannelRuntime> runtime) {
  ChannelState copy;
  {
    auto state = co_await runtime->state.lock();
    copy = *state;
  }
  copy.convergingShutter = runtime->converging_shutter.load();
  {
    auto link = co_await runtime->visca_link.lock();
    if (*link) copy.diagnostics.staleReplies = (*link)->stale_replies();
  }
  co_return copy;
}

boost::asio::awaitable<void> publish_channel_state(std::shared_ptr<ChannelRuntime> runtime) {
  ChannelState snapshot = co_await snapshot_channel_state(runtime);
  runtime->emitter(runtime->index, std::move(snapshot));
}

boost::asio::awaitable<void> record_command_result(std::shared_ptr<ChannelRuntime> runtime,
                                                   std::optional<std::string> error) {
  auto state = co_await runtime->state.lock();
  if (error) ++state->diagnostics.requestsFailed;
  state->lastError = std::move(error);
}

boost::asio::awaitable<void> mark_reading_unsupported(std::shared_ptr<ChannelRuntime> runtime, ReadingKind kind) {
  const std::string name(transport::visca_inquiry_name(kind));
  auto state = co_await runtime->state.lock();
  auto& unsupported = state->diagnostics.unsupported;
  if (std::find(unsupported.begin(), unsupported.end(), name) == unsupported.end()) unsupported.push_back(name);
}

bool is_reading_suppressed(const ReadingControl& control, ReadingKind kind, std::chrono::steady_clock::time_point now) {
  if (control.suppressed.contains(kind)) return true;
  const auto hold = control.holds.find(kind);
  return hold != control.holds.end() && now < hold->second;
}

boost::asio::awaitable<void> describe_camera_reading(std::shared_ptr<ChannelRuntime> runtime, ReadingKind kind,
                                                     std::vector<std::uint8_t> data, bool force) {
  bool held = false;
  if (!force) {
    auto control = co_await runtime->reading_control.lock();
    held = is_reading_suppressed(*control, kind);
  }
  desk::ProtocolKind protocol;
  {
    auto config = co_await runtime->config.lock();
    protocol = config->protocolKind;
  }
  ReadingEffects effects;
  {
    auto state = co_await runtime->state.lock();
    const bool wb_manual = runtime->wb_manual.load();
    effects = apply_camera_reading(*state, kind, data, held, protocol, wb_manual);
    if (effects.wb_manual != wb_manual) runtime->wb_manual = effects.wb_manual;
  }
  if (effects.recording_stopped) runtime->recording_stopped_notifier(runtime->index);
}

}  // namespace tavrin::channel

#include "channel/channel_runtime.hpp"

namespace tavrin::channel {

ChannelRuntime::ChannelRuntime(std::size_t index, desk::ChannelConfig config, ChannelStateEmitter emitter,
                               RecordingStoppedNotifier recording_stopped_notifier)
    : emitter(std::move(emitter)),
      recording_stopped_notifier(std::move(recording_stopped_notifier)),
      index(index),
      config(std::move(config)),
      state() {}

boost::asio::awaitable<ChannelState> snapshot_channel_state(std::shared_ptr<ChannelRuntime> runtime) {
  auto state = co_await runtime->state.lock();
  co_return *state;
}

boost::asio::awaitable<void> publish_channel_state(std::shared_ptr<ChannelRuntime> runtime) {
  ChannelState snapshot = co_await snapshot_channel_state(runtime);
  runtime->emitter(runtime->index, std::move(snapshot));
}

}  // namespace tavrin::channel

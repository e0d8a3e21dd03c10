/*
 * Builds a channel's runtime and gives access to its parts: the reconnect back-off, its task
 * group, the published state from any thread and the configuration on the strand only.
 */
#include "channel/runtime/channel_runtime.hpp"

#include <boost/asio/strand.hpp>

#include <cassert>

namespace tavrin::channel {

// Doubles the delay, capped at the longest. With a longest of 30 s, 8 s gives 16 s, and 16 s gives
// 30 s because 16 ≥ 15.
std::chrono::steady_clock::duration next_reconnect_delay(std::chrono::steady_clock::duration delay,
                                                         const ChannelTiming& timing) {
  // Compared before doubling, so that doubling never overflows.
  if (delay >= timing.longest_reconnect_delay / 2) return timing.longest_reconnect_delay;
  return delay * 2;
}

// Members start in declaration order, and `strand` is declared before `sends`, `record_requests`
// and `lifecycle`, which are built from it; `poll_hold_until` starts at now, so the poll is not
// held at the start.
ChannelRuntime::ChannelRuntime(boost::asio::any_io_executor executor, std::size_t index, desk::ChannelConfig config,
                               ChannelStateEmitter emitter, RecordingStoppedNotifier recording_stopped_notifier,
                               ChannelTiming timing)
    : emitter(std::move(emitter)),
      recording_stopped_notifier(std::move(recording_stopped_notifier)),
      index(index),
      strand(boost::asio::make_strand(std::move(executor))),
      tasks(std::make_shared<core::TaskGroup>()),
      session_tasks(std::make_shared<core::TaskGroup>()),
      config(std::move(config)),
      sends(strand),
      record_requests(strand),
      poll_hold_until(std::chrono::steady_clock::now()),
      lifecycle(strand),
      timing(timing) {
  // Makes `session_tasks` a child of `tasks`, so the channel's group also covers the session's
  // tasks.
  tasks->adopt(session_tasks);
}

std::shared_ptr<ChannelRuntime> make_channel(boost::asio::any_io_executor executor, std::size_t index,
                                             desk::ChannelConfig config, ChannelStateEmitter emitter,
                                             RecordingStoppedNotifier recording_stopped_notifier,
                                             ChannelTiming timing) {
  return std::make_shared<ChannelRuntime>(std::move(executor), index, std::move(config), std::move(emitter),
                                          std::move(recording_stopped_notifier), timing);
}

// A shared reference, so the caller may hold the group on its own.
std::shared_ptr<core::TaskGroup> channel_tasks(const ChannelRuntime& channel) {
  return channel.tasks;
}

// Safe to call from any thread: it reads the shared published value, not a strand field.
ChannelState published(const ChannelRuntime& channel) {
  return channel.published.get();
}

// The reference points into strand-owned data, so the caller must stay on the strand while it uses
// it.
const desk::ChannelConfig& channel_config(const ChannelRuntime& channel) {
  expect_on_strand(channel);
  return channel.config;
}

// The assert compiles away in release builds, hence `[[maybe_unused]]`. `target` finds a strand
// here because the constructor stores the result of `make_strand` over an `any_io_executor`.
void expect_on_strand([[maybe_unused]] const ChannelRuntime& runtime) {
  assert(runtime.strand.target<boost::asio::strand<boost::asio::any_io_executor>>()->running_in_this_thread() &&
         "channel work off the channel's strand");
}

}  // namespace tavrin::channel

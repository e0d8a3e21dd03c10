/*
 * Computes the reconnect back-off and builds a channel runtime whose session tasks form a subgroup
 * of all its tasks.
 */
#include "channel/channel_runtime.hpp"

#include <boost/asio/strand.hpp>

namespace tavrin::channel {

// Doubles the delay up to the longest: with a longest of 60 s, 20 s gives 40 s, and 30 s or more
// gives 60 s.
std::chrono::steady_clock::duration next_reconnect_delay(std::chrono::steady_clock::duration delay,
                                                         const ChannelTiming& timing) {
  // Compared before doubling, so that doubling never overflows.
  if (delay >= timing.longest_reconnect_delay / 2) return timing.longest_reconnect_delay;
  return delay * 2;
}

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
      poll_hold_until(std::chrono::steady_clock::now()),
      timing(timing) {
  // The session group joins the channel's group, so the channel's whole group includes its session
  // tasks.
  tasks->adopt(session_tasks);
}

}  // namespace tavrin::channel

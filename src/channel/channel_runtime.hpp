// The live object of one channel slot. Callers work on its fields directly,
// each under that field's own lock, held only to copy or replace a value.
#pragma once
#include "channel/channel_state.hpp"
#include "core/async_mutex.hpp"
#include "core/task_handle.hpp"
#include "desk/desk.hpp"

#include <boost/asio/awaitable.hpp>
#include <cstddef>
#include <functional>
#include <memory>

namespace tavrin::channel {

// Publishes one channel's state; called from any thread with the channel's
// index and a copy of its state.
using ChannelStateEmitter = std::function<void(std::size_t index, ChannelState state)>;
// Told when a camera stops recording on its own.
using RecordingStoppedNotifier = std::function<void(std::size_t index)>;

struct ChannelRuntime {
  // A new runtime is disconnected and has published nothing.
  ChannelRuntime(std::size_t index, desk::ChannelConfig config, ChannelStateEmitter emitter,
                 RecordingStoppedNotifier recording_stopped_notifier);

  const ChannelStateEmitter emitter;
  const RecordingStoppedNotifier recording_stopped_notifier;
  const std::size_t index;  // 0..7
  // The channel's own copy of its desk configuration.
  core::Locked<desk::ChannelConfig> config;
  core::Locked<ChannelState> state;
  // The running session task; empty (or finished) while the channel is stopped.
  core::Locked<core::TaskHandle> session;
};

// A copy of the channel's state, as every event and reply carries it.
boost::asio::awaitable<ChannelState> snapshot_channel_state(std::shared_ptr<ChannelRuntime> runtime);

// Takes a snapshot and hands it with the channel's index to the emitter.
boost::asio::awaitable<void> publish_channel_state(std::shared_ptr<ChannelRuntime> runtime);

}  // namespace tavrin::channel

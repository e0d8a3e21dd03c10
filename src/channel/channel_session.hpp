// Starting and stopping a channel's camera session.
#pragma once
#include "channel/channel_runtime.hpp"

#include <boost/asio/awaitable.hpp>
#include <memory>
#include <vector>

namespace tavrin::channel {

// True when the channel is to run: enabled, with a host that is not blank.
bool wants_session(const desk::ChannelConfig& config);

// Stops the channel: aborts its session task, then sets its status to offline
// with no detail and publishes its state. Harmless on a stopped channel.
boost::asio::awaitable<void> disconnect_channel_session(std::shared_ptr<ChannelRuntime> runtime);

// Stops the channel, then starts its session task on the calling executor when
// its configuration (read now) wants a session. Returns once the task is
// started; it does not wait for the camera.
boost::asio::awaitable<void> connect_channel_session(std::shared_ptr<ChannelRuntime> runtime);

// The start-up task: connects each channel that wants a session, one after
// another in slot order, each to its end before the next; leaves the others
// untouched.
boost::asio::awaitable<void> auto_connect_channels(std::vector<std::shared_ptr<ChannelRuntime>> runtimes);

// One channel's session: marks the channel connecting and publishes its state.
// The camera engine's connection, polling and reconnection grow from here.
boost::asio::awaitable<void> channel_session_task(std::shared_ptr<ChannelRuntime> runtime);

}  // namespace tavrin::channel

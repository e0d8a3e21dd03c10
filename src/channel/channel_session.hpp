// Starting and stopping a channel's camera session, and its status.
#pragma once
#include "channel/channel_runtime.hpp"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include <memory>
#include <string>
#include <vector>

namespace tavrin::channel {

// True when the channel is to run: enabled, with a host that is not blank.
bool wants_session(const desk::ChannelConfig& config);

// Stops the channel: aborts its session task and waits for it to end, aborts
// its other tasks, drops its links (logging out of a camcorder session first),
// clears the shutter and ISO flags, then sets the status to offline with no
// detail and publishes, also on a channel that was already stopped. Readings,
// lastError and the diagnostics keep their values.
boost::asio::awaitable<void> disconnect_channel_session(std::shared_ptr<ChannelRuntime> runtime);

// Stops the channel as above, then starts its session task on the calling
// executor when its configuration (read now) wants a session. Returns once the
// task is started; it does not wait for the camera. Connects and disconnects
// of one channel take turns, so at most one session task runs.
boost::asio::awaitable<void> connect_channel_session(std::shared_ptr<ChannelRuntime> runtime);

// Stores the status and its detail (a failure with a detail also becomes
// lastError) and publishes when either differs from what was stored.
boost::asio::awaitable<void> set_channel_status(std::shared_ptr<ChannelRuntime> runtime, ChannelStatus status,
                                                std::string detail);

// The start-up task: connects each channel that wants a session, one after
// another in slot order, each to its end before the next; leaves the others
// untouched.
boost::asio::awaitable<void> auto_connect_channels(std::vector<std::shared_ptr<ChannelRuntime>> runtimes);

// Starts the channel's session task with its own reference to the runtime.
core::TaskHandle spawn_session_task(boost::asio::any_io_executor executor, std::shared_ptr<ChannelRuntime> runtime);

// One channel's session, until it is aborted: marks the channel connecting,
// runs one attempt in the channel's protocol, then waits before the next: the
// first reconnect delay after a session that had reached its camera, else a
// delay that doubles from attempt to attempt up to the longest.
boost::asio::awaitable<void> channel_session_task(std::shared_ptr<ChannelRuntime> runtime);

}  // namespace tavrin::channel

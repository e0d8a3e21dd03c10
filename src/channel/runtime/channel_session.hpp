// Starting and stopping a channel's camera session, and its status.
#pragma once
#include "channel/runtime/channel_runtime.hpp"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::channel {

// True when the channel is to run: enabled, with a host that is not blank.
bool wants_session(const desk::ChannelConfig& config);

// Stores the status and its detail (a failure with a detail also becomes
// lastError) and publishes when either differs from what was stored.
boost::asio::awaitable<void> set_channel_status(std::shared_ptr<ChannelRuntime> runtime, ChannelStatus status,
                                                std::string detail);

// The name of the session task in the channel's session group.
inline constexpr std::string_view kSessionTaskName = "session";

// Starts the channel's session task on its strand, in its session group, with
// its own reference to the runtime; a session task still running is aborted.
void spawn_session_task(std::shared_ptr<ChannelRuntime> runtime);

// One channel's session: each attempt marks the channel connecting and runs
// the session of the channel's protocol on a copy of its configuration; after
// it the task waits the reconnect delay (back to the first after a session
// that had been online, else doubled up to the longest) and tries again. It
// runs until it is aborted.
boost::asio::awaitable<void> channel_session_task(std::shared_ptr<ChannelRuntime> runtime);

// The session of the configuration's protocol; returns once it has failed or
// ended, with whether the channel had been online. The caller keeps `runtime`
// alive until then; waiting, the call holds no reference of its own.
boost::asio::awaitable<bool> run_camera_session(const std::shared_ptr<ChannelRuntime>& runtime,
                                                desk::ChannelConfig config);

}  // namespace tavrin::channel

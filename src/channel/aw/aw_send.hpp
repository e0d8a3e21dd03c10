// Sending an AW command that changes a polled reading.
#pragma once
#include "channel/runtime/channel_runtime.hpp"

#include <boost/asio/awaitable.hpp>

#include <memory>
#include <string>

namespace tavrin::channel {

// Sends `command` (through the CGI program its first letter picks) for a
// change of `reading`: holds the reading against poll answers, publishes the
// state, then waits its turn behind the channel's earlier sends. A send that a
// newer one of the same reading overtook while it waited is dropped. The
// outcome goes into the state (lastError, requestsFailed); the next send waits
// at least the spacing after this one's answer. The caller publishes again.
boost::asio::awaitable<void> send_aw_command(std::shared_ptr<ChannelRuntime> runtime,
                                             std::shared_ptr<transport::AwTarget> target, std::string command,
                                             ReadingKind reading);

}  // namespace tavrin::channel

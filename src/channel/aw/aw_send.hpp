// Sending the AW commands of a channel's actions.
#pragma once
#include "channel/runtime/channel_runtime.hpp"
#include "core/result.hpp"

#include <boost/asio/awaitable.hpp>

#include <memory>
#include <string>
#include <vector>

namespace tavrin::channel {

// Sends the AW `commands` of one action (each through the CGI program its
// first letter picks) one after another in the action's turn: after every
// action request sent to `target` before them has been answered, and before
// any sent after them, so that the camera takes the actions' requests in the
// order the actions came (a drive's pan and tilt, then its stop's). The
// poll's queries go out beside them, neither waiting for the other. Returns
// each command's outcome, in order.
boost::asio::awaitable<std::vector<core::Result<std::string>>> send_aw_in_turn(const transport::AwTarget& target,
                                                                               std::vector<std::string> commands);
// The same for an action of one command.
boost::asio::awaitable<core::Result<std::string>> send_aw_in_turn(const transport::AwTarget& target,
                                                                  std::string command);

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

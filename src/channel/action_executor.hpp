// Carrying out one action on one channel: the cached state first, then the
// camera in whichever protocol the channel's links speak.
#pragma once
#include "channel/action.hpp"
#include "channel/channel_runtime.hpp"

#include <boost/asio/awaitable.hpp>

#include <memory>

namespace tavrin::channel {

// Returns when the camera exchange is over. Never fails: camera failures land
// in the state's lastError and requestsFailed.
boost::asio::awaitable<void> execute_action(std::shared_ptr<ChannelRuntime> runtime, Action action);

}  // namespace tavrin::channel

// One step of a timed sequence: an action built from its type and value and
// carried out by the channel's executor, its outcome left to the channel's state.
#pragma once
#include "channel/action.hpp"
#include "channel/runtime/channel_runtime.hpp"

#include <boost/asio/awaitable.hpp>

#include <memory>

namespace tavrin::channel {

boost::asio::awaitable<void> run_action_step(std::shared_ptr<ChannelRuntime> runtime, ActionType type,
                                             ActionValue value);

}  // namespace tavrin::channel

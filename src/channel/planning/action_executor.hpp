// Carrying out one action on one channel: the planner of the protocol its
// live session speaks works out the step, and the applier stores, sends,
// holds and publishes it.
#pragma once
#include "channel/action.hpp"
#include "channel/planning/channel_step.hpp"
#include "channel/runtime/channel_runtime.hpp"

#include <boost/asio/awaitable.hpp>

#include <memory>

namespace tavrin::channel {

// Carries out the action (see `execute_action`) on the links given instead
// of the channel's own.
boost::asio::awaitable<void> execute_action_on(std::shared_ptr<ChannelRuntime> runtime, StepLinks links,
                                               Action action);

}  // namespace tavrin::channel

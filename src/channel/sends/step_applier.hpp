// Carrying out a planned step on a channel: the one place an action's values
// are stored, its command sent, its readings held and the state published.
#pragma once
#include "channel/planning/channel_step.hpp"

#include <boost/asio/awaitable.hpp>

#include <memory>

namespace tavrin::channel {

// In order: stores, remembers, holds, starts or ends a drag, records a
// refusal or sends, starts the follow-up, runs the sequence, then publishes
// once (unless a drive's send published already). Never fails: a camera's
// failure lands in the state's lastError and requestsFailed.
boost::asio::awaitable<void> apply_step(std::shared_ptr<ChannelRuntime> runtime, StepLinks links, ChannelStep step);

}  // namespace tavrin::channel

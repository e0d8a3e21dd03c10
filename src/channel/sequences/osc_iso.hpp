// The ISO of an OBSBOT camera, sent as one OSC message once a run of
// requests pauses.
#pragma once
#include "channel/runtime/channel_runtime.hpp"

#include <boost/asio/awaitable.hpp>

#include <memory>

namespace tavrin::channel {

// Waits the timing's delay, then sends the last requested ISO (held to
// 100..6400) on the link's OSC link, if it carries one. A newer request aborts
// the task while it waits. The outcome is neither recorded nor published.
boost::asio::awaitable<void> osc_follow_up_task(std::shared_ptr<ChannelRuntime> runtime,
                                                std::shared_ptr<transport::ViscaLink> link);

}  // namespace tavrin::channel

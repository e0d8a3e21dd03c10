// Handing work to a channel in the order it arrives.
#pragma once
#include "channel/channel_runtime.hpp"

#include <boost/asio/awaitable.hpp>

#include <memory>

namespace tavrin::channel {

// Hands `work` to the channel's strand, as a member of the channel's group,
// at once from the calling thread, so that the channel's pieces of work start
// there in the order of the calls (from one thread).
// The returned awaitable waits for the work's end and passes on what it
// threw; a caller that stops waiting leaves the work to run to its end.
boost::asio::awaitable<void> enter_channel(const std::shared_ptr<ChannelRuntime>& runtime,
                                           boost::asio::awaitable<void> work);

}  // namespace tavrin::channel

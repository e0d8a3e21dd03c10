// Taking the channel's VISCA link for an exchange.
#pragma once
#include "channel/runtime/channel_runtime.hpp"

#include <boost/asio/awaitable.hpp>

#include <memory>

namespace tavrin::channel {

// A new shared reference to the channel's VISCA link, or none while it has
// none, so that a disconnect meanwhile does not pull it from under the
// exchange.
boost::asio::awaitable<std::shared_ptr<transport::ViscaLink>> take_visca_link(std::shared_ptr<ChannelRuntime> runtime);

}  // namespace tavrin::channel

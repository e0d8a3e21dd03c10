// Desk edits reaching a channel: the desk sends each change of a channel's
// configuration to its runtime as one edit, applied in one step.
#pragma once
#include "channel/channel_runtime.hpp"

#include <boost/asio/awaitable.hpp>

#include <functional>
#include <memory>

namespace tavrin::channel {

using ConfigEdit = std::function<void(desk::ChannelConfig&)>;

struct ConfigChange {
  desk::ChannelConfig before;
  desk::ChannelConfig after;
};

// Applies `edit` to the channel's configuration on the channel's strand, from
// any thread; returns it as it was before and after. A poll pass or an action running meanwhile reads either the one
// or the other, never writes it back.
boost::asio::awaitable<ConfigChange> post_config_edit(std::shared_ptr<ChannelRuntime> runtime, ConfigEdit edit);

}  // namespace tavrin::channel

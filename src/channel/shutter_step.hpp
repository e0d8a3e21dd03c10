// Setting a VISCA-family camera's shutter: the target is recorded and one
// convergence task per channel drives the camera towards it.
#pragma once
#include "channel/channel_runtime.hpp"

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <memory>

namespace tavrin::channel {

// Never fails towards its caller. Publishes the state itself when it starts a
// convergence; otherwise the caller publishes.
boost::asio::awaitable<void> apply_shutter(std::shared_ptr<ChannelRuntime> runtime, std::int32_t code);

}  // namespace tavrin::channel

// ISO and the manual red/blue gains: settings that take more than one plain
// command on some cameras.
#pragma once
#include "channel/channel_runtime.hpp"

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <memory>

namespace tavrin::channel {

// Sets the requested ISO by the channel's means (ONVIF gain, OSC, or gain
// stepping). Never fails towards its caller.
boost::asio::awaitable<void> apply_iso(std::shared_ptr<ChannelRuntime> runtime, std::int32_t iso);

// `red` true for the red gain, false for the blue. Never fails towards its caller.
boost::asio::awaitable<void> apply_rb_gain(std::shared_ptr<ChannelRuntime> runtime, bool red, std::int32_t value);

}  // namespace tavrin::channel

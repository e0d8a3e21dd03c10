// The focus steps of an action that do more than store a value and send it.
// None fails towards its caller; the applier publishes after each.
#pragma once
#include "channel/planning/channel_step.hpp"
#include "channel/runtime/channel_runtime.hpp"

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <memory>

namespace tavrin::channel {

// Switches automatic focus on or off: on an AW camera through "OAF:" (its
// outcome recorded and published), otherwise as a VISCA command. Switching a
// VISCA camera to manual reads its lens position back a moment later.
boost::asio::awaitable<void> apply_focus_auto(std::shared_ptr<ChannelRuntime> runtime, bool automatic);

// Stores the focus position, clamped to 0..100, and sends it to a VISCA
// camera. The position is never dropped for a newer one and not read back.
boost::asio::awaitable<void> apply_focus_position(std::shared_ptr<ChannelRuntime> runtime, std::int32_t position);

// The steps that run them.
ChannelStep focus_auto_step(bool automatic);
ChannelStep focus_position_step(std::int32_t position);

}  // namespace tavrin::channel

// Switching a channel into the desk's manual R/B white balance (mode 16),
// sending the cached red and blue gains with it.
#pragma once
#include "channel/planning/channel_step.hpp"
#include "channel/runtime/channel_runtime.hpp"

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <memory>

namespace tavrin::channel {

// The white-balance mode of the desk's own manual R/B gains.
inline constexpr std::int32_t kManualRbWbMode = 16;

// Never fails towards its caller; publishes the state itself.
boost::asio::awaitable<void> apply_wb_mode(std::shared_ptr<ChannelRuntime> runtime);

// The step that runs it.
ChannelStep manual_wb_step();

}  // namespace tavrin::channel

// Putting a preset's desk records back on the camera after its recall: the
// focus, the exposure and the tracking settings, each a timed sequence of
// ordinary actions. A failed step never stops a sequence.
#pragma once
#include "channel/runtime/channel_runtime.hpp"
#include "desk/desk.hpp"

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace tavrin::channel {

// Returns once the runtime's `flag` is down or `limit` has passed, looking
// every `check`. A flag that is down already returns at once. On the strand.
boost::asio::awaitable<void> wait_while_busy(std::shared_ptr<ChannelRuntime> runtime, bool ChannelRuntime::*flag,
                                             std::chrono::steady_clock::duration limit,
                                             std::chrono::steady_clock::duration check);

// Manual focus, then the position after the focus settle.
boost::asio::awaitable<void> recall_preset_focus(std::shared_ptr<ChannelRuntime> runtime, std::int32_t position);

// The exposure mode; with manual exposure the shutter and the ISO, each
// waited for while the channel is busy with it; then compensation, backlight
// and flicker.
boost::asio::awaitable<void> apply_preset_exposure(std::shared_ptr<ChannelRuntime> runtime,
                                                   desk::PresetExposure exposure);

// After `delay_seconds` (0..5), tracking on when `tracking`, then the tracking
// settings when `advanced` holds them.
boost::asio::awaitable<void> restore_preset_tracking(std::shared_ptr<ChannelRuntime> runtime, double delay_seconds,
                                                     bool tracking,
                                                     std::optional<desk::PresetAdvancedTracking> advanced);

}  // namespace tavrin::channel

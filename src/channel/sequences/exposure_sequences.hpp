// ISO and the manual red/blue gains: settings that take more than one plain
// command on some cameras.
#pragma once
#include "channel/planning/channel_step.hpp"
#include "channel/runtime/channel_runtime.hpp"

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <memory>

namespace tavrin::channel {

// The ISO as the channel takes it: whole hundreds (halves away from zero)
// within 100..6400.
std::int32_t normalized_iso(std::int32_t iso);

// Sets the requested ISO by the channel's means (ONVIF gain, OSC, or gain
// stepping). Never fails towards its caller.
boost::asio::awaitable<void> apply_iso(std::shared_ptr<ChannelRuntime> runtime, std::int32_t iso);

// `red` true for the red gain, false for the blue. Never fails towards its caller.
boost::asio::awaitable<void> apply_rb_gain(std::shared_ptr<ChannelRuntime> runtime, bool red, std::int32_t value);

// The steps that run them: an ISO, a third of a stop up or down from the
// cached gain or ISO, and a red (true) or blue gain in the manual R/B mode
// (outside it only the state is published).
ChannelStep iso_step(std::int32_t iso);
ChannelStep nudge_iso_step(const ChannelState& state, bool up);
ChannelStep rb_gain_step(bool wb_manual, bool red, std::int32_t value);

}  // namespace tavrin::channel

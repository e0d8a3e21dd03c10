// Ownership of a channel's ISO stepping, shutter convergence and OSC ISO
// message: each is a named member of one of the channel's groups (the OSC
// message of the session's, which a disconnect ends), started on the
// channel's link; a disconnect, which drops the link first and then stops
// them, leaves none of them running on the old link.
#pragma once
#include "channel/runtime/channel_runtime.hpp"

#include <boost/asio/awaitable.hpp>

#include <memory>

namespace tavrin::channel {

// Starts the ISO stepping with Gain suppressed. The caller has raised
// iso_stepping; without a link it is lowered again and nothing starts.
boost::asio::awaitable<void> start_iso_stepping(std::shared_ptr<ChannelRuntime> runtime);

// Starts the shutter convergence. The caller has raised converging_shutter
// and suppressed Shutter; without a link both are undone and nothing starts.
boost::asio::awaitable<void> start_shutter_convergence(std::shared_ptr<ChannelRuntime> runtime);

// Starts the OSC ISO message in place of a pending one, which is aborted.
// Without a link nothing starts.
boost::asio::awaitable<void> start_osc_follow_up(std::shared_ptr<ChannelRuntime> runtime);

// Part of a disconnect, once the links are dropped and the session's tasks
// (the OSC message among them) have ended: stops the stepping and the
// convergence, waits for their end, and frees the reading of each one that
// was still running.
boost::asio::awaitable<void> stop_exposure_sequences(std::shared_ptr<ChannelRuntime> runtime);

}  // namespace tavrin::channel

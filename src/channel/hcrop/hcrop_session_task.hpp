// The session of a channel whose camera is a camcorder on the hcrop protocol: open the
// remote session, then poll its settings and merge its telemetry until it
// stops answering.
#pragma once
#include "channel/runtime/channel_runtime.hpp"

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <memory>

namespace tavrin::channel {

// One attempt: opens the session from the configuration, stores it and goes
// online, then polls until three rounds in a row got no answer at all; it
// then logs out and reports "No reply". A failed open reports its text.
// Returns whether the channel had been online.
boost::asio::awaitable<bool> run_hcrop_session(std::shared_ptr<ChannelRuntime> runtime, desk::ChannelConfig config);

// Logs out, waiting at most `limit`; a camera that takes longer has its
// connection and tasks dropped without the log-out.
boost::asio::awaitable<void> logout_hcrop_session(std::shared_ptr<transport::HcropSession> session,
                                                  std::chrono::steady_clock::duration limit);

}  // namespace tavrin::channel

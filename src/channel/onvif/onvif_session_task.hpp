// The session of a channel whose camera speaks ONVIF: connect, then poll the
// position and the imaging settings until the camera stops answering.
#pragma once
#include "channel/runtime/channel_runtime.hpp"

#include <boost/asio/awaitable.hpp>

#include <memory>

namespace tavrin::channel {

// One attempt: finds the camera's services and first profile, stores the
// session and goes online, then polls until four position queries in a row
// have failed ("No reply"). A failed connect reports its text. Returns whether
// the channel had been online.
boost::asio::awaitable<bool> run_onvif_session(std::shared_ptr<ChannelRuntime> runtime, desk::ChannelConfig config);

}  // namespace tavrin::channel

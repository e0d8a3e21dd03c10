// Actions on a channel whose camera is a camcorder: each becomes at most one
// camera control of the hcrop protocol, with the values the camera will not report at
// once written into the state first.
#pragma once
#include "channel/action.hpp"
#include "channel/channel_runtime.hpp"

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <memory>

namespace tavrin::channel {

// Sends the action's control on the session, storing and holding what it
// changes, then publishes the state, also when nothing was sent. The
// control's outcome is not looked at.
boost::asio::awaitable<void> execute_hcrop_action(std::shared_ptr<ChannelRuntime> runtime,
                                                  std::shared_ptr<transport::HcropSession> session, Action action);

// Stops the focus motor after `delay`; started by a focus step. The outcome
// is not looked at.
boost::asio::awaitable<void> hcrop_focus_stop_task(std::shared_ptr<transport::HcropSession> session,
                                                   std::chrono::steady_clock::duration delay);

}  // namespace tavrin::channel

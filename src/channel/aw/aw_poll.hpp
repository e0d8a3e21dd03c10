// The whole life of one AW camera session: reach the camera, learn which
// command set it speaks, offer it to the action steps, then read its settings
// into the cached state every poll interval until it stops answering.
#pragma once
#include "channel/runtime/channel_runtime.hpp"

#include <boost/asio/awaitable.hpp>

#include <memory>

namespace tavrin::channel {

// Runs the session. Sets the channel online once the camera answers its power
// query, failed with the query's error when it does not (result false), and
// failed "No reply" after three passes in a row whose first query failed
// (result true: the camera had been reached).
boost::asio::awaitable<bool> poll_aw_camera(std::shared_ptr<ChannelRuntime> runtime, desk::ChannelConfig config);

}  // namespace tavrin::channel

// A stream change on one channel's Tail 2, with the checks that guard it.
#pragma once
#include "camera/readings.hpp"
#include "camera/stream_change.hpp"
#include "camera/stream_change_steps.hpp"
#include "core/result.hpp"

#include <boost/asio/awaitable.hpp>

#include <cstddef>

namespace tavrin::app {

struct AppState;

// Refuses, in this order, a channel without a Tail 2 host, a channel armed in
// a running NDI recording, a recording change (quality, best, match all,
// codec) while the camera records to its card, and a channel on which a
// change runs already. Then marks the channel as changing until it returns
// (however it ends, cancelled included), reads the camera, makes the change,
// waits, reads the camera again and publishes and returns that reading.
boost::asio::awaitable<core::Result<camera::CameraStreamState>> apply_camera_stream_change(
    AppState& state, std::size_t index, camera::StreamChange change, camera::StreamChangeTiming timing = {});

}  // namespace tavrin::app

// Publishing a camera's stream reading when it changes.
#pragma once
#include "camera/readings.hpp"

#include <boost/asio/awaitable.hpp>

#include <cstddef>
#include <optional>

namespace tavrin::app {

struct AppState;

// Stores the reading (none: the channel has no reading) in stream_states
// when it differs from the one there, and then, with the cache still locked,
// writes "page: stream: camera <n> output <output>, <resolution>" (or "...
// has no output reading") to the NDI log and emits "stream-state"
// {"index", "stream": the reading or null}. An equal reading does nothing.
boost::asio::awaitable<void> publish_stream_state(AppState& state, std::size_t index,
                                                  std::optional<camera::CameraStreamState> reading);

}  // namespace tavrin::app

// Publishing a camera's link reading when it changes.
#pragma once
#include "camera/readings.hpp"

#include <boost/asio/awaitable.hpp>

#include <cstddef>
#include <optional>

namespace tavrin::app {

struct AppState;

// Stores the reading (none: the channel has no reading) in link_states when
// it differs from the one there, and then, with the cache still locked,
// writes "page: link: camera <n> on <medium|?> at <mbitS> Mbit/s — <gigabit|100
// Mb>" (or "... has no link reading") to the NDI log and emits "link-state"
// {"index", "link"}.
boost::asio::awaitable<void> publish_link_state(AppState& state, std::size_t index,
                                                std::optional<camera::CameraLinkReading> reading);

}  // namespace tavrin::app

// Starting, stopping and arming NDI recording, shared by the page's commands
// and the control port. The recorder's blocking work runs on the runtime's
// blocking pool, never on a task thread.
#pragma once
#include "core/result.hpp"

#include <boost/asio/awaitable.hpp>

#include <cstddef>

namespace tavrin::app {
struct AppState;
}

namespace tavrin::commands {

// Starts recording the armed cameras, with the desk's channel names and
// enabled flags copied under the desk lock; the error is the start's refusal.
boost::asio::awaitable<core::Result<void>> start_desk_recording(app::AppState& state);

// Stops every recording; resolves once every recording program has finished
// its file (at once when nothing records).
boost::asio::awaitable<void> stop_recording(app::AppState& state);

// Arms or disarms camera `index` (below 8) for NDI recording; refused while
// recording.
boost::asio::awaitable<core::Result<void>> set_ndi_armed(app::AppState& state, std::size_t index, bool armed);

}  // namespace tavrin::commands

// Changing a camera's stream output or card-recording settings, and for the
// recording settings every other camera's too: the page's stream_set and the
// control port's "stream".
#pragma once
#include "camera/readings.hpp"
#include "camera/stream_change.hpp"
#include "camera/stream_change_steps.hpp"
#include "core/result.hpp"

#include <boost/asio/awaitable.hpp>

#include <cstddef>

namespace tavrin::app {
class Dispatcher;
struct AppState;
}  // namespace tavrin::app

namespace tavrin::commands {

// Refused while the panel is locked. Applies the change to the channel's
// camera; a recording quality, best bitrate, match-all or codec change then
// goes, all at once, to every other channel with a Tail 2 host (quality and
// match-all as a match of the height the camera now reports). Returns the
// channel's new reading, or "Changed here, but not on every camera — " and
// "<name>: <why>" for each camera that failed, joined with "; ".
boost::asio::awaitable<core::Result<camera::CameraStreamState>> apply_stream_change(
    app::AppState& state, std::size_t index, camera::StreamChange change, camera::StreamChangeTiming timing = {});

// stream_set {index, change}.
void register_stream_change_command(app::Dispatcher& dispatcher);

}  // namespace tavrin::commands

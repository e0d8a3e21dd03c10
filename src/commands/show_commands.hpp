// The open show: starting a new one, opening, saving and reporting it.
#pragma once
#include "core/result.hpp"
#include "core/utc_timestamp.hpp"
#include "desk/show_state.hpp"

#include <boost/asio/awaitable.hpp>
#include <filesystem>
#include <optional>
#include <string>

namespace tavrin::app {
struct AppState;
class Dispatcher;
}  // namespace tavrin::app

namespace tavrin::commands {

// An untitled, clean show on a cleared rack: eight default channels (every
// channel restarted) and no stored camera state; the view mode, tally, MIDI
// map, tracking delay, control port and speeds stay.
boost::asio::awaitable<desk::ShowState> new_show(app::AppState& state);

// Where a save writes: `path` with ".qx" appended when its file name has no
// extension, and the temporary file beside it, whose last extension is
// replaced by "qx.saving".
std::filesystem::path show_save_target(const std::filesystem::path& path);
std::filesystem::path show_save_temporary(const std::filesystem::path& target);

// Writes the desk as a show to `path` (none: the open show's file), dated by
// `clock`, and makes it the open show. It is clean afterwards unless the desk
// changed after it was copied for the file. Saves run one at a time.
boost::asio::awaitable<core::Result<desk::ShowState>> save_show(app::AppState& state,
                                                                std::optional<std::string> path,
                                                                const core::UtcClock& clock);

// The open show.
boost::asio::awaitable<desk::ShowState> show_state(app::AppState& state);

// new_show, open_show, save_show, show_state.
void register_show_commands(app::Dispatcher& dispatcher);

}  // namespace tavrin::commands

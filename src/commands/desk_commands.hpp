// The desk-wide settings: reading the desk, the PTZ speeds, the preset
// tracking delay and the rack's view mode.
#pragma once
#include "desk/desk.hpp"

#include <boost/asio/awaitable.hpp>
#include <string_view>

namespace tavrin::app {
struct AppState;
class Dispatcher;
}  // namespace tavrin::app

namespace tavrin::commands {

// A copy of the desk.
boost::asio::awaitable<desk::Desk> get_desk(app::AppState& state);

// Stores the speeds held to their ranges, saves desk.json, marks the show
// changed; returns what was stored.
boost::asio::awaitable<desk::Speeds> set_speeds(app::AppState& state, desk::Speeds speeds);

// Stores the delay held to 0..5 seconds, saves desk.json, marks the show
// changed; returns what was stored.
boost::asio::awaitable<double> set_preset_tracking_delay(app::AppState& state, double seconds);

// Stores the normalised view mode, saves desk.json and queues the desk notice.
// The show is not marked changed.
boost::asio::awaitable<void> set_view_mode(app::AppState& state, std::string_view mode);

// get_desk, set_speeds, set_preset_tracking_delay, set_view_mode.
void register_desk_commands(app::Dispatcher& dispatcher);

}  // namespace tavrin::commands

// Reading, changing and restarting the tally input.
#pragma once
#include "desk/desk.hpp"

#include <boost/asio/awaitable.hpp>
#include <string>

namespace tavrin::app {
struct AppState;
class Dispatcher;
}  // namespace tavrin::app

namespace tavrin::commands {

// {"config":{"kind","host","port","password"},"snapshot":{"status","states","discoveredRelvo"}}:
// the settings the hub runs and its state.
std::string get_tally(const app::AppState& state);

// Stores the settings as the desk's and saves desk.json (the show is not
// marked changed), then hands them to the hub, which restarts its source
// unless they equal the ones it runs.
boost::asio::awaitable<void> apply_tally(app::AppState& state, desk::TallyConfig config);

// get_tally, apply_tally, reconnect_tally.
void register_tally_commands(app::Dispatcher& dispatcher);

}  // namespace tavrin::commands

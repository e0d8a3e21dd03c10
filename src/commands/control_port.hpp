// The control port as the application runs it: its start at set-up, its
// restart by set_control, and the connections it serves.
#pragma once
#include "control/control_listener.hpp"

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <memory>

namespace tavrin::app {
struct AppState;
class Dispatcher;
}  // namespace tavrin::app

namespace tavrin::commands {

// The listener's view of the application. It holds the state weakly, so that
// the accept loop does not keep it alive; every connection holds it while it
// runs, as a task of the application's group.
control::ControlPort control_port(const std::shared_ptr<app::AppState>& state);

// Replaces the listener with one for `port_number` (none when not
// `enabled`), stores the status and emits "control-status".
boost::asio::awaitable<void> start_control_listener(std::shared_ptr<app::AppState> state, std::uint16_t port_number,
                                                    bool enabled);

// Started once at set-up: starts the update pusher, then the listener from
// the desk's settings.
boost::asio::awaitable<void> run_control_server_task(std::shared_ptr<app::AppState> state);

// set_control: stores the settings in the desk, saves desk.json, restarts
// the listener and replies the status.
void register_set_control_command(app::Dispatcher& dispatcher);

}  // namespace tavrin::commands

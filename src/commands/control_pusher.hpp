// Keeps control-port clients current: turns update notices into fresh desk
// and channel messages and publishes those whose text changed.
#pragma once
#include "control/control_server_state.hpp"

#include <boost/asio/awaitable.hpp>

#include <memory>

namespace tavrin::app {
struct AppState;
}

namespace tavrin::commands {

// Waits for a notice, takes every notice already queued with it, then builds
// the marked channel messages in ascending order and, when marked, the desk
// message; each is published only when its text differs from the last one
// published (stored also when no client is connected). Ends when the queue
// is closed.
boost::asio::awaitable<void> run_control_update_pusher(std::shared_ptr<control::NoticeQueue> notices,
                                                       std::shared_ptr<app::AppState> state);

}  // namespace tavrin::commands

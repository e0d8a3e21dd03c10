// Storing the picture settings the online cameras show now, and sending a
// stored state back to the cameras.
#pragma once
#include "core/result.hpp"
#include "core/utc_timestamp.hpp"
#include "desk/desk.hpp"

#include <boost/asio/awaitable.hpp>

#include <string>
#include <vector>

namespace tavrin::app {
struct AppState;
class Dispatcher;
}  // namespace tavrin::app

namespace tavrin::commands {

// Camera names in the stored order.
struct RecallResult {
  std::vector<std::string> sent;
  std::vector<std::string> skipped;
  bool operator==(const RecallResult&) const = default;
};

// {"sent": [...], "skipped": [...]}
std::string serialize_recall_result(const RecallResult& result);

// Replaces the desk's stored camera state with the cached settings of every
// online channel, saves desk.json, marks the show dirty, emits
// "desk-reloaded" and queues the desk notice. Returns the desk after the
// change; with no channel online, changes nothing and fails with the text the
// operator sees.
boost::asio::awaitable<core::Result<desk::Desk>> capture_camera_state(
    app::AppState& state, core::UtcClock clock = core::system_utc_clock());

// Sends every stored camera's settings to its channel, all channels at once,
// and returns which cameras were sent and which were skipped (their channel
// stayed offline). Fails when no state is stored.
boost::asio::awaitable<core::Result<RecallResult>> recall_camera_state_on_all(app::AppState& state);

// store_camera_state and recall_camera_state.
void register_camera_state_commands(app::Dispatcher& dispatcher);

}  // namespace tavrin::commands

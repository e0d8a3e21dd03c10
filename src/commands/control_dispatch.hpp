// One control-port request line turned into its one result line.
#pragma once
#include "control/control_connection.hpp"
#include "core/async_semaphore.hpp"
#include "core/result.hpp"

#include <boost/asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace tavrin::app {
struct AppState;
}

namespace tavrin::commands {

// {"error":…,"id":…,"ok":false,"type":"result"} for a failure, without
// "error" for a success; keys sorted.
nlohmann::json control_result(nlohmann::json id, const core::Result<void>& outcome);

// Parses the line, checks "cmd" and the panel lock and runs the command.
// Never fails: every problem is an "ok": false result.
boost::asio::awaitable<nlohmann::json> dispatch_control_command(std::shared_ptr<app::AppState> state,
                                                                std::string_view line);

// Dispatches the line and puts the result's compact text on `replies` with
// `permit` (both dropped when the client's writer has ended).
boost::asio::awaitable<void> run_control_command(std::shared_ptr<app::AppState> state, std::string line,
                                                 std::shared_ptr<control::ReplyQueue> replies,
                                                 core::AsyncSemaphore::Permit permit);

}  // namespace tavrin::commands

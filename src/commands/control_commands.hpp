// The commands of the control port, each a body that reads its keys from the
// request and gives its outcome for the reply.
#pragma once
#include "core/result.hpp"

#include <boost/asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <string_view>

namespace tavrin::app {
struct AppState;
}

namespace tavrin::commands {

using ControlBody = boost::asio::awaitable<core::Result<void>> (*)(app::AppState& state, const nlohmann::json& request);

struct ControlCommand {
  std::string_view name;
  bool runs_while_locked = false;
  ControlBody body = nullptr;
};

// The command called `name` (letter case counts); none when no command is.
const ControlCommand* find_control_command(std::string_view name);

// "channel": absent or null gives the selected channel, an integer 1…8 its
// index; anything else is refused.
core::Result<std::size_t> parse_control_channel(const nlohmann::json& request, const app::AppState& state);

// "value": absent or "toggle" gives the opposite of `current`, a boolean
// itself; anything else is refused.
core::Result<bool> parse_control_toggle(const nlohmann::json& request, bool current);

}  // namespace tavrin::commands

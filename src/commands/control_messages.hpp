// The messages control-port clients see, built from the live state: hello,
// the desk message and the channel messages.
#pragma once
#include "control/channel_message.hpp"

#include <boost/asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace tavrin::app {
struct AppState;
}

namespace tavrin::commands {

// {"app":"Tavrin","protocol":1,"type":"hello","version":…}
std::string hello_message_json();

// The desk message, keys sorted: cameraState, configured, locked, ndiArmed,
// ndiRecording, online, selected, type, viewMode.
boost::asio::awaitable<nlohmann::json> desk_message_json(app::AppState& state);

// Channel `index` (0..7) from its cached state, its desk channel and the tally.
boost::asio::awaitable<control::ChannelMessage> channel_message(app::AppState& state, std::size_t index);

// Hello, the desk message and the eight channel messages, in that order.
// Each part is copied under its own lock, one lock at a time.
boost::asio::awaitable<std::vector<std::string>> send_control_greeting(app::AppState& state);

}  // namespace tavrin::commands

// The channel commands: applying the settings dialog's configurations,
// connecting and disconnecting channels, and the two per-channel flags.
#pragma once
#include "desk/desk.hpp"

#include <boost/asio/awaitable.hpp>

#include <cstddef>
#include <vector>

namespace tavrin::app {
struct AppState;
class Dispatcher;
}  // namespace tavrin::app

namespace tavrin::commands {

// Makes `configs` the desk's channels (normalised to eight by their ids),
// restarts the channels whose connection changed, saves desk.json and marks
// the show dirty. Returns the desk now stored.
boost::asio::awaitable<desk::Desk> apply_channel_configs(app::AppState& state,
                                                         std::vector<desk::ChannelConfig> configs);

// Connects every enabled channel with a host that is not blank, one after
// another in slot order, online ones included; leaves the others alone.
boost::asio::awaitable<void> connect_all_channels(app::AppState& state);

// Sets one channel's recordArmed in its runtime and in the desk, saves
// desk.json, marks the show dirty, emits "desk-reloaded" and queues the
// channel notice. Returns the desk after the change. `index` is 0..7.
boost::asio::awaitable<desk::Desk> set_channel_record_armed(app::AppState& state, std::size_t index, bool armed);

// The same for expRecallEnabled.
boost::asio::awaitable<desk::Desk> set_channel_exp_recall(app::AppState& state, std::size_t index, bool enabled);

void register_channel_commands(app::Dispatcher& dispatcher);

}  // namespace tavrin::commands

// Carrying out the input items of the remote inputs, and stopping a
// channel's drives.
#pragma once
#include "app/input_item.hpp"

#include <boost/asio/awaitable.hpp>

#include <cstddef>
#include <vector>

namespace tavrin::app {
struct AppState;
}

namespace tavrin::commands {

// Tells everyone which channel is selected: the NDI engine's selected slot,
// "selected" to every window and the desk notice for the control port.
void announce_selection(app::AppState& state, std::size_t index);

// Carries the items out in order, each to its end before the next: an action
// item as the act command does (run_action), a select item by making its
// channel the selected one and announcing it.
boost::asio::awaitable<void> run_input_actions(app::AppState& state, std::vector<app::InputItem> items);

// Clears the input axis record and, when something was driven and the
// channel is online, sends the channel its pan-tilt, zoom and focus stops.
boost::asio::awaitable<void> stop_channel_motion(app::AppState& state, std::size_t index);

}  // namespace tavrin::commands

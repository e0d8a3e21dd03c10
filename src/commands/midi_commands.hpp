// The MIDI settings: the desk's control map, the live MIDI status with the
// control catalogue, and learn mode.
#pragma once
#include "desk/desk.hpp"

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace tavrin::app {
struct AppState;
class Dispatcher;
}  // namespace tavrin::app

namespace tavrin::commands {

// {"map":…,"status":…,"catalogue":[49 × {"key","label","group","hint"}]}
boost::asio::awaitable<std::string> get_midi(app::AppState& state);

// Replaces the desk's map whole, saves desk.json and marks the show dirty.
boost::asio::awaitable<void> set_midi_map(app::AppState& state, desk::MidiControlMap map);

// Sets (a slot) or clears (none) the slot being learned and emits "midi-status".
void set_midi_learning(app::AppState& state, std::optional<std::int32_t> slot);

void register_midi_commands(app::Dispatcher& dispatcher);

}  // namespace tavrin::commands

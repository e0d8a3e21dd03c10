// Carrying out one operator action on one channel, with the desk's preset
// bookkeeping; shared by the act command, the MIDI input and the control port.
#pragma once
#include "channel/action.hpp"

#include <boost/asio/awaitable.hpp>

#include <cstddef>

namespace tavrin::app {
struct AppState;
class Dispatcher;
}  // namespace tavrin::app

namespace tavrin::commands {

// Hands `action` to its channel at once (the call itself, before the first
// wait: actions handed over one after another from one thread reach the
// channel in that order), runs it there through the channel's executor, then
// keeps the desk's preset records: a store records what the channel is doing, a clear forgets it
// (both save desk.json, mark the show dirty and emit "desk-reloaded"), a
// recall starts the sequences that put the records back and returns without
// waiting for them. A store or clear of a preset number the camera kind does
// not have does nothing at all. An index past the last channel does nothing.
boost::asio::awaitable<void> run_action(app::AppState& state, std::size_t index, channel::Action action);

// act.
void register_act_command(app::Dispatcher& dispatcher);

}  // namespace tavrin::commands

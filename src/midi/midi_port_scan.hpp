// Keeps the connected MIDI input ports in line with the ports the system
// lists: new ones opened, vanished ones closed.
#pragma once
#include "midi/midi_input_state.hpp"
#include "platform/midi_ports.hpp"

#include <memory>
#include <string>

namespace tavrin::midi {

// The name the operator sees: the product name, or "MIDI Source" without one.
std::string midi_port_display_name(const platform::MidiPortListing& port);
// What tells a port from every other: its interface name, or without one its
// display name.
std::string midi_port_key(const platform::MidiPortListing& port);

// One scan: of two listed ports with one key the first wins; a port that
// cannot be opened is left out until a later scan opens it. Publishes the
// status when a port vanished or one was opened. Blocks; scans never overlap.
void scan_midi_ports(const std::shared_ptr<MidiInputState>& state);

// Closes every open connection and forgets the ports, without publishing.
void close_midi_ports(MidiInputState& state);

}  // namespace tavrin::midi

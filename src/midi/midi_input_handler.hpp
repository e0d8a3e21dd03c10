// What MIDI input does with the bytes a port delivers: every kept message
// becomes the last received one and publishes the status; learn mode
// captures it as a binding, otherwise it goes to the message sink.
#pragma once
#include "midi/midi_input_state.hpp"

#include <cstdint>
#include <memory>
#include <span>

namespace tavrin::midi {

// Called on the system's MIDI thread for each delivery of one connection,
// with that connection's running-status byte. Does nothing once the state is
// gone. Every sink is called with the state lock released.
void handle_midi_input(const std::weak_ptr<MidiInputState>& state, std::span<const std::uint8_t> bytes,
                       std::uint8_t& running_status);

}  // namespace tavrin::midi

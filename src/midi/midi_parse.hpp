// The bytes one MIDI port delivers, turned into the messages MIDI input keeps:
// notes and control changes. Other channel messages are stepped over by
// their length; system and real-time bytes are skipped.
#pragma once
#include "midi/midi_status.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace tavrin::midi {

// `running_status` is the port's last channel status byte (0: none), kept
// from one delivery to the next. An incomplete message at the end is dropped.
std::vector<MidiMessage> parse_midi_bytes(std::span<const std::uint8_t> bytes, std::uint8_t& running_status);

}  // namespace tavrin::midi

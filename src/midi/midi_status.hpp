// MIDI messages as the input parses them, and the published state of MIDI
// input: the payload of "midi-status" and part of get_midi.
#pragma once
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tavrin::midi {

struct MidiMessage {
  std::uint8_t kind = 0;     // 0 note, 1 control change
  std::uint8_t channel = 0;  // 0..15
  std::uint8_t number = 0;   // note or controller number
  bool released = false;     // note off, note on with velocity 0, controller value 0
  std::uint8_t value = 0;    // velocity or controller value
  bool operator==(const MidiMessage&) const = default;
};

struct MidiStatus {
  std::vector<std::string> sources;         // connected port names, sorted by bytes
  std::optional<std::int32_t> learningFor;  // the slot being learned
  std::optional<std::string> lastReceived;  // e.g. "NOTE 60 · CH 1"
  bool operator==(const MidiStatus&) const = default;
};

// "NOTE" or "CC", the number, " · CH " and the channel counted from 1.
std::string describe_midi_message(std::uint8_t kind, std::uint8_t channel, std::uint8_t number);

// {"sources":[…],"learningFor":n|null,"lastReceived":"…"|null}
nlohmann::ordered_json to_json(const MidiStatus& status);
std::string midi_status_json(const MidiStatus& status);

}  // namespace tavrin::midi

/*
 * Formats the MIDI status for display and as JSON.
 */
#include "midi/midi_status.hpp"

#include "core/json_writer.hpp"

#include <nlohmann/json.hpp>

namespace tavrin::midi {

std::string describe_midi_message(std::uint8_t kind, std::uint8_t channel, std::uint8_t number) {
  // Channels are stored from 0 and shown from 1: kind 1, channel 0, number 7 gives "CC 7 · CH 1".
  return std::string(kind == 1 ? "CC" : "NOTE") + " " + std::to_string(number) + " \u00B7 CH " +
         std::to_string(channel + 1);
}

nlohmann::ordered_json to_json(const MidiStatus& status) {
  // ordered_json keeps insertion order, so keys come out as sources, learningFor, lastReceived.
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["sources"] = nlohmann::ordered_json::array();
  for (const auto& name : status.sources) out["sources"].push_back(name);
  out["learningFor"] = core::json_or_null(status.learningFor);
  out["lastReceived"] = core::json_or_null(status.lastReceived);
  return out;
}

std::string midi_status_json(const MidiStatus& status) { return core::write_json_compact(to_json(status)); }

}  // namespace tavrin::midi

/*
 * Constructs the shared MIDI input state and builds the published status. build_midi_status turns
 * a set of values into a MidiStatus, and midi_status_snapshot applies it to the state's current
 * values.
 */
#include "midi/midi_input_state.hpp"

#include <algorithm>

namespace tavrin::midi {

MidiInputState::MidiInputState(MidiMessageSink message_sink, MidiLearnedSink learned_sink,
                               MidiStatusSink status_sink, std::shared_ptr<platform::MidiPorts> port_system)
    : message_sink(std::move(message_sink)),
      learned_sink(std::move(learned_sink)),
      status_sink(std::move(status_sink)),
      port_system(std::move(port_system)) {}

MidiStatus build_midi_status(const MidiInputState::Values& values) {
  MidiStatus status;
  // Sources are display names sorted by name, not by port key; two ports sharing a name appear
  // twice.
  for (const auto& [key, name] : values.ports) status.sources.push_back(name);
  std::sort(status.sources.begin(), status.sources.end());
  status.learningFor = values.learning;
  // lastReceived stays unset until the first message has been recorded.
  if (values.last_received)
    status.lastReceived =
        describe_midi_message(values.last_received->kind, values.last_received->channel, values.last_received->number);
  return status;
}

MidiStatus midi_status_snapshot(const MidiInputState& state) { return build_midi_status(state.values.get()); }

}  // namespace tavrin::midi

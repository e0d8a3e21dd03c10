/*
 * Handles one delivery from a MIDI connection. handle_midi_input parses the bytes with that
 * connection's running status and passes each message to process_midi_message.
 * process_midi_message records the message and makes the learn decision inside one update of the
 * shared values. It calls the sinks only after that update has returned.
 */
#include "midi/midi_input_handler.hpp"

#include "midi/midi_parse.hpp"

#include <optional>
#include <utility>

namespace tavrin::midi {
namespace {

// Learn mode takes any control change, and a note only when it is pressed.
bool capturable(const MidiMessage& message) {
  // Kind 1 is a control change; note-offs and zero-velocity note-ons are never captured.
  return message.kind == 1 || (!message.released && message.value > 0);
}

desk::MidiBinding binding_of(const MidiMessage& message) {
  return {message.kind == 1 ? desk::MidiBindingKind::ControlChange : desk::MidiBindingKind::Note, message.channel,
          message.number};
}

void process_midi_message(MidiInputState& state, const MidiMessage& message) {
  struct Outcome {
    MidiStatus status;
    bool learning = false;
    std::optional<std::int32_t> captured;  // the slot the message was learned for
  };
  auto outcome = state.values.update([&message](MidiInputState::Values& values) {
    Outcome out;
    values.last_received = MidiInputState::LastReceived{message.kind, message.channel, message.number};
    out.learning = values.learning.has_value();
    // Reading and clearing the learn slot in one update means only one message can capture a given
    // slot.
    if (out.learning && capturable(message)) out.captured = std::exchange(values.learning, std::nullopt);
    // The status is built inside the update, so it matches the values just written, including a
    // cleared learn slot.
    out.status = build_midi_status(values);
    return out;
  });
  state.status_sink(std::move(outcome.status));
  if (outcome.captured) {
    state.learned_sink(*outcome.captured, binding_of(message));
  } else if (!outcome.learning) {
    state.message_sink(message);
  }
}

}  // namespace

void handle_midi_input(const std::weak_ptr<MidiInputState>& state, std::span<const std::uint8_t> bytes,
                       std::uint8_t& running_status) {
  // The locked pointer keeps the state alive for the whole delivery, even if its owner lets go
  // meanwhile.
  const auto held = state.lock();
  if (!held) return;
  for (const MidiMessage& message : parse_midi_bytes(bytes, running_status)) process_midi_message(*held, message);
}

}  // namespace tavrin::midi

// The shared state of MIDI input: learn mode, the last message, the connected
// ports with their open connections, and the three sinks that set-up installs.
#pragma once
#include "desk/desk.hpp"
#include "core/shared_value.hpp"
#include "midi/midi_status.hpp"
#include "platform/midi_ports.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tavrin::midi {

// Takes every message that learn mode does not capture.
using MidiMessageSink = std::function<void(MidiMessage)>;
// Takes the learned slot and the captured binding.
using MidiLearnedSink = std::function<void(std::int32_t slot, desk::MidiBinding binding)>;
// Takes the status after every change.
using MidiStatusSink = std::function<void(MidiStatus)>;

struct MidiInputState {
  struct LastReceived {
    std::uint8_t kind = 0;
    std::uint8_t channel = 0;
    std::uint8_t number = 0;
  };

  struct Values {
    std::optional<std::int32_t> learning;
    std::optional<LastReceived> last_received;
    std::map<std::string, std::string> ports;  // port key -> display name
  };

  // No learning slot, no last message, no open ports. Without a `port_system` no
  // port is ever listed.
  MidiInputState(MidiMessageSink message_sink, MidiLearnedSink learned_sink, MidiStatusSink status_sink,
                 std::shared_ptr<platform::MidiPorts> port_system = nullptr);

  const MidiMessageSink message_sink;
  const MidiLearnedSink learned_sink;
  const MidiStatusSink status_sink;
  const std::shared_ptr<platform::MidiPorts> port_system;

  core::SharedValue<Values> values;
  // Set by the first start of MIDI input.
  std::atomic<bool> started{false};
  // Held for the whole of one port scan, and while connections are closed.
  std::mutex scan_mutex;
  // The open connection of every port in `values.ports`, by the same key;
  // only under `scan_mutex`. Kept apart from `values`, which readers copy.
  // Declared last, so the connections are closed first when the state goes.
  std::map<std::string, std::unique_ptr<platform::MidiConnection>> connections;
};

MidiStatus build_midi_status(const MidiInputState::Values& values);

// The status of the values as they are now.
MidiStatus midi_status_snapshot(const MidiInputState& state);

}  // namespace tavrin::midi

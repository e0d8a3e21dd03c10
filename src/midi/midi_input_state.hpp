// The shared state of MIDI input: learn mode, the last message, the connected
// ports and the three sinks that set-up installs.
#pragma once
#include "desk/desk.hpp"
#include "midi/midi_status.hpp"

#include <atomic>
#include <chrono>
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

  // No learning slot, no last message, no open ports, not started.
  MidiInputState(MidiMessageSink message_sink, MidiLearnedSink learned_sink, MidiStatusSink status_sink);

  const MidiMessageSink message_sink;
  const MidiLearnedSink learned_sink;
  const MidiStatusSink status_sink;

  // The state lock, held only to read or replace the values below.
  std::mutex mutex;
  std::optional<std::int32_t> learning;
  std::optional<LastReceived> last_received;
  std::map<std::string, std::string> ports;  // port key -> display name

  // Held for the whole of one port scan, so that scans never overlap.
  std::mutex scan_mutex;
  // Set by the first start of MIDI input.
  std::atomic<bool> started{false};
};

// The status of `state`, whose lock the caller holds.
MidiStatus build_midi_status(const MidiInputState& state);

// Takes the state lock and builds the status.
MidiStatus midi_status_snapshot(MidiInputState& state);

// Brings the connected ports in line with the ports the system lists and
// publishes the status when something changed.
void scan_midi_ports(MidiInputState& state);

// The name of the thread that rescans the ports; it fits the 15 bytes that
// Linux keeps of a thread name.
inline constexpr const char* kMidiWatcherThreadName = "tavrin-midiscan";

// Every `interval`: ends when the state is gone, else scans the ports.
void run_midi_watcher(std::weak_ptr<MidiInputState> state,
                      std::chrono::steady_clock::duration interval = std::chrono::seconds(2));

// Once per state: scans the ports here, then starts the detached watcher
// thread. A thread that cannot be started is left out without a report. A
// second call does nothing.
void start_midi_input(const std::shared_ptr<MidiInputState>& state);

}  // namespace tavrin::midi

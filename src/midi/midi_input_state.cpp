#include "midi/midi_input_state.hpp"

#include "platform/named_thread.hpp"

#include <algorithm>
#include <thread>

namespace tavrin::midi {

MidiInputState::MidiInputState(MidiMessageSink message_sink, MidiLearnedSink learned_sink,
                               MidiStatusSink status_sink)
    : message_sink(std::move(message_sink)),
      learned_sink(std::move(learned_sink)),
      status_sink(std::move(status_sink)) {}

MidiStatus build_midi_status(const MidiInputState& state) {
  MidiStatus status;
  for (const auto& [key, name] : state.ports) status.sources.push_back(name);
  std::sort(status.sources.begin(), status.sources.end());
  status.learningFor = state.learning;
  if (state.last_received)
    status.lastReceived =
        describe_midi_message(state.last_received->kind, state.last_received->channel, state.last_received->number);
  return status;
}

MidiStatus midi_status_snapshot(MidiInputState& state) {
  std::lock_guard lock(state.mutex);
  return build_midi_status(state);
}

void scan_midi_ports(MidiInputState& state) {
  // No MIDI system is bound yet, so the system lists no ports and the
  // connected ports (none) stay as they are.
  std::lock_guard scan(state.scan_mutex);
}

void run_midi_watcher(std::weak_ptr<MidiInputState> state, std::chrono::steady_clock::duration interval) {
  for (;;) {
    std::this_thread::sleep_for(interval);
    auto strong = state.lock();
    if (!strong) return;
    scan_midi_ports(*strong);
  }
}

void start_midi_input(const std::shared_ptr<MidiInputState>& state) {
  if (state->started.exchange(true)) return;
  scan_midi_ports(*state);
  std::weak_ptr<MidiInputState> weak = state;
  auto thread = platform::spawn_thread(kMidiWatcherThreadName, 0, [weak] { run_midi_watcher(weak); });
  if (thread) thread->detach();
}

}  // namespace tavrin::midi

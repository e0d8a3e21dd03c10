/*
 * Rescans the MIDI input ports on a background thread at a fixed interval, holding the input state
 * only weakly so that the thread ends once the state is released. start_midi_input scans once on
 * the calling thread and then starts the watcher. stop_midi_input stops and joins the watcher
 * before closing the ports, so no rescan can overlap the close.
 */
#include "midi/midi_watcher.hpp"

#include "midi/midi_port_scan.hpp"

#include <utility>

namespace tavrin::midi {

MidiWatcher::MidiWatcher(std::chrono::milliseconds interval) : interval_(interval) {}

MidiWatcher::~MidiWatcher() { stop(); }

bool MidiWatcher::start(std::weak_ptr<MidiInputState> state) {
  auto thread = platform::spawn_thread("tavrin-midiscan", 0, [this, state = std::move(state)] { run(state); });
  if (!thread) return false;
  thread_ = std::move(*thread);
  return true;
}

void MidiWatcher::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void MidiWatcher::run(const std::weak_ptr<MidiInputState>& state) {
  while (true) {
    {
      std::unique_lock lock(mutex_);
      // The predicate form returns true only when stopping_ is set, so a stop ends the wait at
      // once; a plain timeout falls through to the scan.
      if (wake_.wait_for(lock, interval_, [this] { return stopping_; })) return;
    }
    const auto held = state.lock();
    if (!held) return;
    scan_midi_ports(held);
  }
}

void start_midi_input(const std::shared_ptr<MidiInputState>& state, MidiWatcher& watcher) {
  if (state->started.exchange(true)) return;
  scan_midi_ports(state);
  watcher.start(state);
}

void stop_midi_input(MidiInputState& state, MidiWatcher& watcher) {
  watcher.stop();
  close_midi_ports(state);
}

}  // namespace tavrin::midi

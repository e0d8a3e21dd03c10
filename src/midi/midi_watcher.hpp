// The thread that scans the MIDI input ports again every two seconds, and the
// start and end of MIDI input.
#pragma once
#include "midi/midi_input_state.hpp"
#include "platform/named_thread.hpp"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace tavrin::midi {

class MidiWatcher {
 public:
  explicit MidiWatcher(std::chrono::milliseconds interval = std::chrono::seconds(2));
  // Stops the thread.
  ~MidiWatcher();
  MidiWatcher(const MidiWatcher&) = delete;
  MidiWatcher& operator=(const MidiWatcher&) = delete;

  // Starts the thread "tavrin-midiscan": it waits one interval, scans, and
  // so on, ending at the first wake-up after the state is gone. Whether the
  // thread started.
  bool start(std::weak_ptr<MidiInputState> state);

  // Ends the thread within its current wait or scan, and joins it.
  void stop();

 private:
  void run(const std::weak_ptr<MidiInputState>& state);

  const std::chrono::milliseconds interval_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  platform::NamedThread thread_;
};

// The first start scans the ports once on the calling thread, then starts
// `watcher`; a thread that cannot start leaves the ports without rescans.
// Later starts do nothing.
void start_midi_input(const std::shared_ptr<MidiInputState>& state, MidiWatcher& watcher);

// At exit: the watcher ends, then every port is closed, so no MIDI callback
// runs any more.
void stop_midi_input(MidiInputState& state, MidiWatcher& watcher);

}  // namespace tavrin::midi

// The waits of the exposure and colour sequences: the ISO stepping, the
// shutter convergence and the OSC ISO message; tests pass shorter ones.
#pragma once
#include <chrono>

namespace tavrin::channel {

struct SequenceTiming {
  // An OSC ISO message goes out this long after the last request of a run.
  std::chrono::steady_clock::duration osc_iso_delay = std::chrono::milliseconds(120);
  // The poll is held this long after an ISO request ...
  std::chrono::steady_clock::duration poll_hold_after_iso = std::chrono::seconds(2);
  // ... and this long when the camera's gain is stepped towards it.
  std::chrono::steady_clock::duration poll_hold_for_gain_steps = std::chrono::seconds(3);
  // ... and this long after a shutter request.
  std::chrono::steady_clock::duration poll_hold_after_shutter = std::chrono::milliseconds(1500);
  // After a gain step the camera is asked for its gain this often ...
  std::chrono::steady_clock::duration gain_step_check = std::chrono::milliseconds(250);
  // ... at most this many times before it is taken not to move.
  int gain_step_checks = 12;
  // Gain steps of one stepping at most.
  int gain_steps = 40;
  // Poll answers leave the gain or the shutter alone this long after a
  // stepping or convergence ended.
  std::chrono::steady_clock::duration hold_after_sequence = std::chrono::milliseconds(300);
};

}  // namespace tavrin::channel

// The time limits, delays and retries of a channel's command sends, read-backs
// and operator gestures; tests pass shorter ones.
#pragma once
#include <chrono>

namespace tavrin::channel {

struct SendTiming {
  // The poll is held this long after a command send ...
  std::chrono::steady_clock::duration poll_hold_after_send = std::chrono::milliseconds(500);
  // ... and this long after a send that must get through (a stop).
  std::chrono::steady_clock::duration poll_hold_after_stop = std::chrono::seconds(2);
  // A changed reading is read back from the camera this long after its last send ...
  std::chrono::steady_clock::duration requery_after_send = std::chrono::seconds(4);
  // ... or this long after the last gesture on the channel ended.
  std::chrono::steady_clock::duration requery_after_gesture = std::chrono::milliseconds(1200);
  // Poll answers leave a reading alone for this long after its read-back.
  std::chrono::steady_clock::duration hold_after_requery = std::chrono::milliseconds(500);
  // A gesture without further interaction for this long is over: its end was lost.
  std::chrono::steady_clock::duration gesture_timeout = std::chrono::seconds(10);
  // Attempts at a send that must get through, while the camera does not answer.
  int stop_attempts = 4;
  // Switching focus to manual reads the lens position back after this long.
  std::chrono::steady_clock::duration focus_position_readback = std::chrono::milliseconds(150);
  // How long an AW focus step drives the motor before it is stopped.
  std::chrono::steady_clock::duration aw_focus_stop = std::chrono::milliseconds(250);
};

}  // namespace tavrin::channel

// The pauses and waits of the sequences that put stored settings back on a
// camera (a preset's records, a stored camera state); tests pass shorter ones.
#pragma once
#include <chrono>

namespace tavrin::channel {

struct RecallTiming {
  // Between switching focus to manual and sending the position.
  std::chrono::steady_clock::duration focus_settle = std::chrono::milliseconds(1200);
  // After the exposure mode, the white-balance mode and the image style.
  std::chrono::steady_clock::duration mode_settle = std::chrono::milliseconds(300);
  // Between two plain steps.
  std::chrono::steady_clock::duration step_gap = std::chrono::milliseconds(80);
  // The longest waits for the shutter to converge and the ISO to be stepped.
  std::chrono::steady_clock::duration shutter_busy_limit = std::chrono::seconds(8);
  std::chrono::steady_clock::duration iso_busy_limit = std::chrono::seconds(15);
  // How often a busy flag is looked at.
  std::chrono::steady_clock::duration busy_check = std::chrono::milliseconds(100);
  // A stored camera state waits for its channel to come online: this many
  // looks at the status, this far apart.
  int online_checks = 40;
  std::chrono::steady_clock::duration online_check = std::chrono::milliseconds(250);
};

}  // namespace tavrin::channel

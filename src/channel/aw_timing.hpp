// The time figures of an AW channel's poll and command sends.
#pragma once
#include <chrono>

namespace tavrin::channel {

struct AwTiming {
  // The rest between two poll passes.
  std::chrono::steady_clock::duration poll_interval = std::chrono::milliseconds(1800);
  // How long poll answers leave a reading alone after a command changed it.
  std::chrono::steady_clock::duration send_hold = std::chrono::seconds(3);
  // The least gap after each command send before the next may start.
  std::chrono::steady_clock::duration send_spacing = std::chrono::milliseconds(50);
};

}  // namespace tavrin::channel

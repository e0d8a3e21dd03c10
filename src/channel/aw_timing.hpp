// The time figures of an AW channel's poll and command sends.
#pragma once
#include <chrono>

#include "transport/aw/aw_timing.hpp"

namespace tavrin::channel {

struct AwTiming {
  // The rest between two poll passes.
  std::chrono::steady_clock::duration poll_interval = std::chrono::milliseconds(1800);
  // How long poll answers leave a reading alone after a command changed it.
  std::chrono::steady_clock::duration send_hold = std::chrono::seconds(3);
  // The least gap after each command send before the next may start.
  std::chrono::steady_clock::duration send_spacing = std::chrono::milliseconds(50);
  // The limit of each command the channel sends.
  transport::AwRequestTiming request;
};

}  // namespace tavrin::channel

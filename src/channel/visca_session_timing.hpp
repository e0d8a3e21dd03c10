// The time figures of a VISCA camera's session and poll schedule.
#pragma once
#include "transport/visca/visca_timing.hpp"

#include <chrono>

namespace tavrin::channel {

struct ViscaSessionTiming {
  // From the end of one poll pass to the start of the next.
  std::chrono::steady_clock::duration poll = std::chrono::milliseconds(1800);
  // The regular polling of slot n starts n times this after slot 0's, so that
  // the eight channels spread over one poll period.
  std::chrono::steady_clock::duration slot_stagger = std::chrono::milliseconds(225);
  // The link's own limits: connect, reset answer, exchange.
  transport::ViscaTiming link;
};

}  // namespace tavrin::channel

// The time limits and pauses of the Relvo source.
#pragma once
#include "net/mdns_timings.hpp"

#include <chrono>

namespace tavrin::tally {

struct RelvoTimings {
  // One connection attempt to one address.
  std::chrono::steady_clock::duration connect_limit = std::chrono::seconds(5);
  // After a failed connection or a closed one.
  std::chrono::steady_clock::duration retry_pause = std::chrono::seconds(3);
  // After a browse that could not start or that ended.
  std::chrono::steady_clock::duration rebrowse_pause = std::chrono::seconds(5);
  // The browser's own questions.
  net::MdnsTimings browse;
};

}  // namespace tavrin::tally

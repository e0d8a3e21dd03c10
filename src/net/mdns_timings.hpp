// The pace of the mDNS querier's questions.
#pragma once
#include <chrono>

namespace tavrin::net {

struct MdnsTimings {
  // The pause after the first question; it doubles after every round.
  std::chrono::steady_clock::duration first_query_interval = std::chrono::seconds(1);
  // The longest pause between rounds.
  std::chrono::steady_clock::duration max_query_interval = std::chrono::seconds(60);
  // From finding an instance whose address or port is missing to asking for it.
  std::chrono::steady_clock::duration resolve_delay = std::chrono::milliseconds(100);
  // How often the interfaces are listed again (and at once after a failed send).
  std::chrono::steady_clock::duration interface_check_interval = std::chrono::seconds(5);
};

}  // namespace tavrin::net

// The vMix tally source: follows a vMix mixer's tally over its TCP API.
#pragma once
#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace tavrin::tally {

class TallyHub;

struct VmixTimings {
  // One connection attempt, name look-up included.
  std::chrono::steady_clock::duration connect_limit = std::chrono::seconds(5);
  // After a failure or a close by the mixer.
  std::chrono::steady_clock::duration retry_pause = std::chrono::seconds(3);
};

// Connects to `host` (trimmed, not empty) at `port`, subscribes to tally and
// reports "vMix connected", every tally line's states, and failures as
// "vMix: " and the reason, through the hub's setters under `generation`.
// Reconnects after every failure or close, announcing "vMix reconnecting…";
// the states stay as last reported meanwhile. Runs until aborted, except for
// port 0: "Bad port" and it ends.
boost::asio::awaitable<void> run_vmix_tally(std::string host, std::uint16_t port, std::weak_ptr<TallyHub> hub,
                                            std::uint64_t generation, VmixTimings timings = {});

}  // namespace tavrin::tally

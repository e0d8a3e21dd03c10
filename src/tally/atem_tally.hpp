// The ATEM tally source: follows an ATEM switcher's program, preview and
// input tally over its UDP control protocol.
#pragma once
#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace tavrin::tally {

class TallyHub;

struct AtemTimings {
  // The switcher's name look-up.
  std::chrono::steady_clock::duration lookup_limit = std::chrono::seconds(5);
  // Without a datagram for this long the session has ended.
  std::chrono::steady_clock::duration silence_limit = std::chrono::seconds(5);
  // After a session or an attempt has ended.
  std::chrono::steady_clock::duration retry_pause = std::chrono::seconds(3);
};

// Opens a session with the switcher at `host` (trimmed, not empty; its first
// IPv4 address, looked up within the time limit) and `port`, acknowledges what it asks to have acknowledged and
// reports "ATEM handshaking…", "ATEM connected", the tally it announces, and
// failures as "ATEM: " and the reason, through the hub's setters under
// `generation`. A new session follows 3 s after every failure, announced
// with "ATEM reconnecting…"; the states stay as last reported meanwhile.
// Runs until aborted, except for port 0: "Bad ATEM port" and it ends.
boost::asio::awaitable<void> run_atem_tally(std::string host, std::uint16_t port, std::weak_ptr<TallyHub> hub,
                                            std::uint64_t generation, AtemTimings timings = {});

}  // namespace tavrin::tally

// The OBS tally source: follows the program and preview scenes of one OBS
// instance over obs-websocket 5.
#pragma once
#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tavrin::tally {

class TallyHub;

struct ObsTimings {
  // Name look-up, TCP connection and WebSocket opening together.
  std::chrono::steady_clock::duration open_limit = std::chrono::seconds(5);
  // After every failure.
  std::chrono::steady_clock::duration retry_pause = std::chrono::seconds(3);
};

// The largest message taken from OBS.
inline constexpr std::size_t kObsMessageLimit = 1024 * 1024;

// Connects to ws://host:port (the host, trimmed and not empty, goes into the
// address unchanged), identifies with `password` when OBS asks for it, and
// reports "OBS connected", the tally of its scenes, and failures as "OBS: "
// and the reason, through the hub's setters under `generation`. Retries after
// every failure ("OBS reconnecting…", "OBS connecting…"); while a password is
// missing, "OBS needs a password" stays. Runs until aborted, except for a host
// with a space or "/" in it, or port 0: "Bad OBS address" and it ends.
boost::asio::awaitable<void> run_obs_tally(std::string host, std::uint16_t port, std::string password,
                                           std::weak_ptr<TallyHub> hub, std::uint64_t generation,
                                           ObsTimings timings = {});

}  // namespace tavrin::tally

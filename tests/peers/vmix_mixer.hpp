// A stand-in vMix mixer on loopback: accepts connections on its TCP API port,
// records what each connection sends, and writes whatever the test scripts
// (a greeting on connect, tally lines whole or in pieces, unrelated lines).
// It stays silent unless told to write, and closes its connections on request.
// It runs on a thread of its own; every method may be called from the test's
// thread.
#pragma once
#include "peers/peer_records.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin::test {

class VmixMixer : public PeerRecords {
 public:
  using Clock = std::chrono::steady_clock;

  // `greeting` is written to every new connection (nothing when empty).
  explicit VmixMixer(std::string greeting = "VERSION OK 27.0.0.40\r\n");
  ~VmixMixer();
  VmixMixer(const VmixMixer&) = delete;
  VmixMixer& operator=(const VmixMixer&) = delete;

  std::uint16_t port() const { return port_; }

  // Connections accepted so far.
  int connections() const;
  // The bytes received on each connection, in the order they were accepted.
  std::vector<std::string> received() const;

  // Writes `bytes` in one write to every open connection.
  void send(const std::string& bytes);
  // Closes every open connection.
  void close_connections();

 private:
  struct Impl;
  std::uint16_t port_ = 0;
  std::vector<std::string> received_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tavrin::test

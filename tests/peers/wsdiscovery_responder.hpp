// A stand-in ONVIF device answering WS-Discovery: it joins 239.255.255.250:3702
// on one interface, records every datagram that arrives there, and answers
// each with the datagrams it was given, sent from its own address to the
// sender. Its sockets and thread belong to the network namespace of the thread
// that constructs it.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::test {

struct WsDiscoveryResponderOptions {
  std::string interface_address;   // where it joins the group
  std::string reply_from;          // the address its answers come from ("" = interface_address)
  std::vector<std::string> answers;  // sent, in order, to the sender of every datagram
};

class WsDiscoveryResponder {
 public:
  using Clock = std::chrono::system_clock;  // the kernel stamps arrivals on the wall clock
  struct Probe {
    std::string bytes;
    std::string from;  // "a.b.c.d:port"
    Clock::time_point at;  // when the kernel received it
  };

  explicit WsDiscoveryResponder(WsDiscoveryResponderOptions options);
  ~WsDiscoveryResponder();
  WsDiscoveryResponder(const WsDiscoveryResponder&) = delete;
  WsDiscoveryResponder& operator=(const WsDiscoveryResponder&) = delete;

  std::vector<Probe> probes() const;
  bool wait_for_probes(std::size_t count, std::chrono::milliseconds limit) const;

  // A SOAP 1.2 ProbeMatches answer with one ProbeMatch per entry; Types is
  // left out when absent.
  struct Match {
    std::optional<std::string> types = "dn:NetworkVideoTransmitter tds:Device";
    std::string xaddrs;
    std::string scopes;
  };
  static std::string probe_matches(const std::vector<Match>& matches);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tavrin::test

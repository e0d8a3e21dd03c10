/*
 * Runs the four protocol probes for one host at the same time and collects the hits of those that
 * found something.
 */
#include "discover/probe_host.hpp"

#include "discover/probe_answers.hpp"

#include <boost/asio/experimental/awaitable_operators.hpp>

namespace tavrin::discover {

boost::asio::awaitable<std::vector<ProbeHit>> probe_host(std::uint32_t host, ProbePermits permits, ScanTiming timing) {
  using namespace boost::asio::experimental::awaitable_operators;
  auto http = probe_http(host, kHttpProbePort, permits, timing);
  auto visca_udp = probe_visca_udp(host, kViscaUdpProbePort, permits, timing);
  auto visca_tcp = probe_visca_tcp(host, kViscaTcpProbePort, permits, timing);
  auto hcrop = probe_hcrop(host, kHcropProbePort, permits, timing);
  // The && operator starts all four together and waits for them; their results come back as a
  // tuple in operand order.
  auto all = std::move(http) && std::move(visca_udp) && std::move(visca_tcp) && std::move(hcrop);
  auto found = co_await std::move(all);
  std::vector<ProbeHit> hits;
  std::apply(
      [&hits](auto&... hit) {
        ((hit ? hits.push_back(std::move(*hit)) : void()), ...);
      },
      found);
  co_return hits;
}

}  // namespace tavrin::discover

/*
 * Probes a host's HTTP port, first for the OBSBOT information answer and only after that for the
 * AW power answer.
 */
#include "discover/discovery_http.hpp"
#include "discover/ipv4_text.hpp"
#include "discover/probe_answers.hpp"
#include "discover/probe_host.hpp"

namespace tavrin::discover {

boost::asio::awaitable<std::optional<ProbeHit>> probe_http(std::uint32_t host, std::uint16_t port,
                                                           ProbePermits permits, ScanTiming timing) {
  // One permit for both requests.
  auto permit = co_await permits->acquire();
  const std::string base = "http://" + format_ipv4(host) + ":" + std::to_string(port);
  auto info_request = discovery_http_get(base + std::string(kObsbotInfoPath), timing);
  if (auto info = co_await std::move(info_request)) {
    // A body that is not a JSON object with a string "dev_name" falls through to the AW query
    // instead of ending the probe.
    if (auto name = obsbot_device_name(*info)) co_return make_obsbot_hit(host, *name);
  }
  auto power_request = discovery_http_get(base + std::string(kAwPowerQueryPath), timing);
  auto power = co_await std::move(power_request);
  if (power && is_aw_power_answer(*power)) co_return make_aw_hit(host);
  co_return std::nullopt;
}

}  // namespace tavrin::discover

// Finding ONVIF video devices on one local interface with the WS-Discovery
// multicast Probe.
#pragma once
#include "discover/probe_hit.hpp"
#include "discover/scan_timing.hpp"

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <vector>

namespace tavrin::discover {

// Sends the Probe twice, `timing.ws_discovery_resend` apart, from the interface
// address to 239.255.255.250:3702 (time-to-live 2), then listens for
// `timing.ws_discovery_listen` and turns every ProbeMatch answer into a hit on
// the address it came from, in arrival order. Never fails: a socket that cannot
// be set up gives no hits.
boost::asio::awaitable<std::vector<ProbeHit>> ws_discovery_probe(std::uint32_t interface_address,
                                                                ScanTiming timing = {});

}  // namespace tavrin::discover

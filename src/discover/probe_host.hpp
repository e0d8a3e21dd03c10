// Asking one IPv4 address, over four protocols at once, whether a camera the
// desk can drive is there.
#pragma once
#include "core/async_semaphore.hpp"
#include "discover/probe_hit.hpp"
#include "discover/scan_timing.hpp"

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tavrin::discover {

using ProbePermits = std::shared_ptr<core::AsyncSemaphore>;

// The hits of the HTTP probe (OBSBOT, else AW) on port 80, VISCA over IP on
// UDP 52381, raw VISCA on TCP 5678 and hcrop on TCP 49152, in that order;
// at most four. The probes run together; each holds one of the permits from
// its start to its end. Failures of any kind only mean no hit.
boost::asio::awaitable<std::vector<ProbeHit>> probe_host(std::uint32_t host, ProbePermits permits,
                                                        ScanTiming timing);

// The single probes, at any port (the hits still name the standard ports),
// each within the limits `timing` gives it.
boost::asio::awaitable<std::optional<ProbeHit>> probe_http(std::uint32_t host, std::uint16_t port,
                                                           ProbePermits permits, ScanTiming timing);
boost::asio::awaitable<std::optional<ProbeHit>> probe_visca_udp(std::uint32_t host, std::uint16_t port,
                                                                ProbePermits permits, ScanTiming timing);
boost::asio::awaitable<std::optional<ProbeHit>> probe_visca_tcp(std::uint32_t host, std::uint16_t port,
                                                                ProbePermits permits, ScanTiming timing);
boost::asio::awaitable<std::optional<ProbeHit>> probe_hcrop(std::uint32_t host, std::uint16_t port,
                                                                ProbePermits permits, ScanTiming timing);

}  // namespace tavrin::discover

// One complete network scan: every host of the local IPv4 subnets probed for
// the desk's camera protocols, plus WS-Discovery on every interface.
#pragma once
#include "discover/discovery_result.hpp"
#include "discover/scan_plan.hpp"
#include "discover/scan_timing.hpp"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include <string>
#include <vector>

namespace tavrin::discover {

// At most this many single probes run at once in one scan.
inline constexpr std::size_t kProbePermits = 96;

// Scans what `plan` names, each probe a task of its own on `executor` (the
// runtime's), within the limits of `timing`, and merges the answers. No overall
// time limit: it lasts as long as its slowest probe (WS-Discovery's two sends
// and its listening, 2.75 s by default).
boost::asio::awaitable<DiscoveryResult> run_scan(boost::asio::any_io_executor executor, ScanPlan plan,
                                                 ScanTiming timing = {});

// Scans the subnets of the machine's interfaces, leaving out the hosts in
// `skip` (dotted-decimal addresses; other texts are ignored). Never fails.
boost::asio::awaitable<DiscoveryResult> discover_cameras(boost::asio::any_io_executor executor,
                                                         std::vector<std::string> skip);

}  // namespace tavrin::discover

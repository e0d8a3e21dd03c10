/*
 * Runs a camera scan as one task per probe and gathers the hits once every task has finished. The
 * host probes share a semaphore of kProbePermits; the WS-Discovery probes are spawned without it.
 * merge_hits then combines the hits and drops any host the plan excludes.
 */
#include "discover/discover_cameras.hpp"

#include "core/task_set.hpp"
#include "discover/probe_host.hpp"
#include "discover/ws_discovery_probe.hpp"

namespace tavrin::discover {

boost::asio::awaitable<DiscoveryResult> run_scan(boost::asio::any_io_executor executor, ScanPlan plan,
                                                 ScanTiming timing) {
  auto permits = std::make_shared<core::AsyncSemaphore>(kProbePermits);
  core::TaskSet<std::vector<ProbeHit>> tasks(executor);
  for (std::uint32_t host : plan.hosts) tasks.spawn(probe_host(host, permits, timing));
  for (std::uint32_t address : plan.ws_discovery_addresses) tasks.spawn(ws_discovery_probe(address, timing));

  std::vector<ProbeHit> hits;
  // Hits arrive in the order the tasks complete, not in host order, and merge_hits receives them
  // in that order.
  while (auto done = co_await tasks.next()) {
    for (auto& hit : *done) hits.push_back(std::move(hit));
  }

  DiscoveryResult result;
  result.found = merge_hits(hits, [&plan](std::uint32_t host) { return plan.drops(host); });
  // This counts the planned hosts only; WS-Discovery addresses are not included.
  result.scanned = plan.hosts.size();
  result.networks = std::move(plan.networks);
  co_return result;
}

boost::asio::awaitable<DiscoveryResult> discover_cameras(boost::asio::any_io_executor executor,
                                                         std::vector<std::string> skip) {
  auto plan = plan_scan(scan_interfaces(platform::list_ipv4_interfaces()), skip);
  auto scanning = run_scan(std::move(executor), std::move(plan));
  co_return co_await std::move(scanning);
}

}  // namespace tavrin::discover

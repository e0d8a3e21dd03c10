/*
 * Plans a scan from the local interface addresses. scan_interfaces prepares the list, and
 * plan_scan derives from it the networks to walk, their candidate hosts, the skip set and the
 * WS-Discovery senders. ScanPlan::drops later filters hits against the skip set and the machine's
 * own addresses.
 */
#include "discover/scan_plan.hpp"

#include "core/unicode.hpp"
#include "discover/ipv4_text.hpp"

#include <algorithm>

namespace tavrin::discover {
namespace {

bool is_loopback(std::uint32_t address) { return address >> 24 == 127; }
bool is_link_local(std::uint32_t address) { return address >> 16 == 0xA9FE; }

bool is_walked(const InterfaceAddress& entry) {
  // A /31 or /32 has no address strictly between network and broadcast, so prefixes above 30 are
  // left out.
  return entry.prefix <= 30 && !is_loopback(entry.address) && !is_link_local(entry.address) && entry.address != 0;
}

std::uint32_t mask_of(std::uint8_t prefix) {
  // Shifting a 32-bit value by 32 is undefined, so prefix 0 is handled apart; prefix 24 gives
  // 0xFFFFFF00.
  return prefix == 0 ? 0 : ~std::uint32_t{0} << (32 - prefix);
}

}  // namespace

bool ScanPlan::drops(std::uint32_t host) const {
  if (skip.contains(host)) return true;
  // The own addresses include those of interfaces that were not walked, such as link-local ones.
  return std::ranges::any_of(interfaces, [host](const InterfaceAddress& entry) { return entry.address == host; });
}

std::vector<InterfaceAddress> scan_interfaces(
    const core::Result<std::vector<platform::Ipv4InterfaceAddress>>& listed) {
  std::vector<InterfaceAddress> interfaces;
  // A failed enumeration leaves the list empty, so the scan then walks no network.
  if (!listed) return interfaces;
  for (const auto& entry : *listed) {
    if (!is_loopback(entry.address)) interfaces.push_back({entry.address, entry.prefix_length()});
  }
  return interfaces;
}

std::optional<std::uint32_t> parse_skip_host(std::string_view text) {
  return parse_ipv4(core::trim_white_space(text));
}

ScanPlan plan_scan(std::vector<InterfaceAddress> interfaces, const std::vector<std::string>& skip) {
  ScanPlan plan;
  plan.interfaces = std::move(interfaces);
  std::set<std::uint32_t> own;
  for (const auto& entry : plan.interfaces) own.insert(entry.address);

  // A set keeps the candidates ascending and distinct when interfaces share a network.
  std::set<std::uint32_t> candidates;
  for (const auto& entry : plan.interfaces) {
    if (!is_walked(entry)) continue;
    const std::uint8_t prefix = std::max(entry.prefix, kWidestWalkedPrefix);
    const std::uint32_t mask = mask_of(prefix);
    const std::uint32_t network = entry.address & mask;
    const std::uint32_t broadcast = network | ~mask;
    std::string text = format_ipv4(network) + "/" + std::to_string(prefix);
    // Two interfaces in the same walked network add its text only once.
    if (std::ranges::find(plan.networks, text) == plan.networks.end()) plan.networks.push_back(std::move(text));
    for (std::uint32_t host = network + 1; host < broadcast; ++host) {
      // The addresses of every interface, walked or not, are left out.
      if (!own.contains(host)) candidates.insert(host);
    }
  }

  for (const auto& text : skip) {
    if (auto host = parse_skip_host(text)) plan.skip.insert(*host);
  }
  // The cut comes first: skipped hosts free no room for others.
  for (std::uint32_t host : candidates) {
    // The candidates come out ascending, so the hosts kept are the lowest addresses.
    if (plan.hosts.size() == kMaxScanHosts) break;
    plan.hosts.push_back(host);
  }
  std::erase_if(plan.hosts, [&plan](std::uint32_t host) { return plan.skip.contains(host); });

  std::set<std::uint32_t> ws_discovery;
  for (const auto& entry : plan.interfaces) {
    // Interfaces of any prefix send WS-Discovery, including /31 and /32 ones that are not walked;
    // the set sorts the addresses and removes repeats.
    if (!is_loopback(entry.address) && !is_link_local(entry.address)) ws_discovery.insert(entry.address);
  }
  plan.ws_discovery_addresses.assign(ws_discovery.begin(), ws_discovery.end());
  return plan;
}

}  // namespace tavrin::discover

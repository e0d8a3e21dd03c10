// What one scan walks: the networks around the machine's IPv4 addresses, the
// hosts in them, the hosts the caller leaves out, and the interface addresses
// that send the WS-Discovery probe.
#pragma once
#include "platform/network_interfaces.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::discover {

// One IPv4 address of a local interface.
struct InterfaceAddress {
  std::uint32_t address = 0;  // first octet most significant
  std::uint8_t prefix = 0;    // of the network mask
  bool operator==(const InterfaceAddress&) const = default;
};

inline constexpr std::uint8_t kWidestWalkedPrefix = 22;
inline constexpr std::size_t kMaxScanHosts = 2048;

struct ScanPlan {
  std::vector<InterfaceAddress> interfaces;  // loopback left out, in the system's order
  std::vector<std::string> networks;         // "a.b.c.d/p", first seen first
  std::vector<std::uint32_t> hosts;          // ascending, skipped hosts removed
  std::set<std::uint32_t> skip;
  std::vector<std::uint32_t> ws_discovery_addresses;  // ascending, distinct

  // Whether a hit about `host` is dropped: a skipped host or the machine itself.
  bool drops(std::uint32_t host) const;
};

// The listed addresses without loopback (127.0.0.0/8); an enumeration that
// failed gives none.
std::vector<InterfaceAddress> scan_interfaces(
    const core::Result<std::vector<platform::Ipv4InterfaceAddress>>& listed);

// A skip entry as an address: trimmed of white space, then the standard
// dotted-decimal form only; host names are not looked up.
std::optional<std::uint32_t> parse_skip_host(std::string_view text);

// Walks every interface of prefix 30 or narrower that is not 127.x, 169.254.x
// or 0.0.0.0; a network wider than /22 is walked as the /22 around the
// address. Network, broadcast and own addresses are never hosts. The 2048
// lowest hosts are kept, then the skipped ones are removed.
ScanPlan plan_scan(std::vector<InterfaceAddress> interfaces, const std::vector<std::string>& skip);

}  // namespace tavrin::discover

/*
 * Filters and formats the machine's IPv4 addresses for display and tests whether a peer is local.
 * Addresses are held as 32-bit integers whose top byte is the first dotted part.
 */
#include "control/control_addresses.hpp"

#include <algorithm>
#include <string>

namespace tavrin::control {
namespace {

constexpr bool in_network(std::uint32_t address, std::uint32_t network, std::uint32_t mask) {
  return (address & mask) == (network & mask);
}

constexpr bool is_loopback(std::uint32_t address) { return in_network(address, 0x7F000000u, 0xFF000000u); }
constexpr bool is_link_local(std::uint32_t address) { return in_network(address, 0xA9FE0000u, 0xFFFF0000u); }

std::string dotted(std::uint32_t address) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (!out.empty()) out += '.';
    out += std::to_string((address >> shift) & 0xFF);
  }
  return out;
}

}  // namespace

std::vector<std::string> control_address_list(const Interfaces& interfaces) {
  std::vector<std::string> out;
  if (!interfaces) return out;
  for (const auto& entry : *interfaces)
    if (!is_loopback(entry.address) && !is_link_local(entry.address)) out.push_back(dotted(entry.address));
  std::ranges::sort(out);
  out.erase(std::ranges::unique(out).begin(), out.end());
  return out;
}

bool is_local_peer(std::uint32_t peer, const Interfaces& interfaces) {
  if (is_loopback(peer)) return true;
  if (!interfaces) return false;
  return std::ranges::any_of(*interfaces, [peer](const platform::Ipv4InterfaceAddress& entry) {
    // The peer counts as local when it shares the network bits of any interface under that
    // interface's own mask.
    return in_network(peer, entry.address, entry.netmask);
  });
}

}  // namespace tavrin::control

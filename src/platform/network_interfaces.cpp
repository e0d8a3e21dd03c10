/*
 * Walks the list from getifaddrs, keeping only entries with an AF_INET address and turning
 * addresses and masks from network to host byte order. The list is freed by its owner on every
 * return.
 */
#include "platform/network_interfaces.hpp"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <bit>
#include <cerrno>
#include <memory>
#include <system_error>

namespace tavrin::platform {
namespace {

std::uint32_t ipv4_of(const sockaddr* address) {
  return ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
}

}  // namespace

std::uint8_t Ipv4InterfaceAddress::prefix_length() const {
  return static_cast<std::uint8_t>(std::countl_one(netmask));
}

core::Result<std::vector<Ipv4InterfaceAddress>> list_ipv4_interfaces() {
  ifaddrs* first = nullptr;
  if (::getifaddrs(&first) != 0) {
    return core::fail("Cannot list the network interfaces: " + std::system_category().message(errno));
  }
  std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)> owner(first, &::freeifaddrs);
  std::vector<Ipv4InterfaceAddress> list;
  for (const ifaddrs* entry = first; entry != nullptr; entry = entry->ifa_next) {
    // Entries without an address, or with an address of another family such as IPv6, are skipped.
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    Ipv4InterfaceAddress item;
    item.name = entry->ifa_name ? entry->ifa_name : "";
    item.address = ipv4_of(entry->ifa_addr);
    // No mask gives the full mask, whose prefix length is 32.
    item.netmask = entry->ifa_netmask ? ipv4_of(entry->ifa_netmask) : 0xFFFFFFFFu;
    item.up = (entry->ifa_flags & IFF_UP) != 0;
    item.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
    list.push_back(std::move(item));
  }
  return list;
}

}  // namespace tavrin::platform

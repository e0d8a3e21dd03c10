// The machine's IPv4 interface addresses.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace tavrin::platform {

// One IPv4 address of a network interface. Addresses and masks are 32-bit
// numbers whose most significant byte is the first octet.
struct Ipv4InterfaceAddress {
  std::string name;
  std::uint32_t address = 0;
  std::uint32_t netmask = 0;
  bool up = false;
  bool loopback = false;

  // The number of leading one bits of the mask.
  std::uint8_t prefix_length() const;

  bool operator==(const Ipv4InterfaceAddress&) const = default;
};

// Every IPv4 address of every interface, in the order the system lists them.
// An address without a mask gets 255.255.255.255 (the host alone).
core::Result<std::vector<Ipv4InterfaceAddress>> list_ipv4_interfaces();

}  // namespace tavrin::platform

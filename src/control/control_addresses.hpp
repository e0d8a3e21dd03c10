// Which addresses the control port is reached under, and which peers it
// serves.
#pragma once
#include "core/result.hpp"
#include "platform/network_interfaces.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace tavrin::control {

using Interfaces = core::Result<std::vector<platform::Ipv4InterfaceAddress>>;

// The IPv4 addresses of `interfaces` as dotted decimal texts, without
// loopback (127.0.0.0/8) and link-local (169.254.0.0/16) addresses, sorted
// as texts and each once. Empty when the enumeration failed.
std::vector<std::string> control_address_list(const Interfaces& interfaces);

// True for a loopback peer and for a peer in the subnet of one of
// `interfaces` (address and mask); only loopback when the enumeration failed.
bool is_local_peer(std::uint32_t peer, const Interfaces& interfaces);

}  // namespace tavrin::control

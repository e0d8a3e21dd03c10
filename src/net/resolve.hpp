// Turning a camera's host text and port into one socket address.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/address.hpp>

#include "core/result.hpp"

namespace tavrin::net {

struct CameraAddress {
  boost::asio::ip::address ip;
  std::uint16_t port = 0;
  bool operator==(const CameraAddress&) const = default;
};

// Moves every IPv4 address before every IPv6 address, keeping the order within
// each family.
void order_ipv4_first(std::vector<CameraAddress>& addresses);

// Looks the host up with the port through the system resolver and returns
// every address found, IPv4 first. Fails with the resolver's text, or
// "cannot resolve <host>" when the lookup finds nothing. The lookup does not
// block the calling thread.
boost::asio::awaitable<core::Result<std::vector<CameraAddress>>> resolve_camera_addresses(
    const std::string& host, std::uint16_t port);

// Looks the host (white space trimmed) up with the port through the system
// resolver and returns its first IPv4 address, or its first IPv6 address when
// it has none. Fails with the resolver's text, or "cannot resolve <host>" when
// the lookup finds nothing. The lookup does not block the calling thread.
boost::asio::awaitable<core::Result<CameraAddress>> resolve_camera_address(std::string_view host,
                                                                          std::uint16_t port);

}  // namespace tavrin::net

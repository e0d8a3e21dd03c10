// Turning a camera's host text and port into one socket address.
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>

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

// The system resolver's answer for the host and port, or its text for the
// failure; nothing when `limit` passed first. A look-up cannot be interrupted:
// one still running at the limit is left to finish on its own and its answer
// is dropped.
boost::asio::awaitable<std::optional<core::Result<boost::asio::ip::tcp::resolver::results_type>>> resolve_within(
    const std::string& host, std::uint16_t port, std::chrono::steady_clock::duration limit);

// resolve_camera_addresses within `limit`: nothing when it passed first.
boost::asio::awaitable<std::optional<core::Result<std::vector<CameraAddress>>>> resolve_camera_addresses_within(
    const std::string& host, std::uint16_t port, std::chrono::steady_clock::duration limit);

// Looks the host (white space trimmed) up with the port through the system
// resolver and returns its first IPv4 address, or its first IPv6 address when
// it has none. Fails with the resolver's text, or "cannot resolve <host>" when
// the lookup finds nothing. The lookup does not block the calling thread.
boost::asio::awaitable<core::Result<CameraAddress>> resolve_camera_address(std::string_view host,
                                                                          std::uint16_t port);

}  // namespace tavrin::net

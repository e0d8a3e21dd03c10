// A UDP socket tied to one peer.
#pragma once
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/ip/udp.hpp>

#include "core/result.hpp"

namespace tavrin::net {

// A socket bound to the wildcard address of the peer's own family (so IPv6
// peers work as well as IPv4 ones), connected to the peer and non-blocking:
// a send the system cannot take at once fails instead of waiting, as the
// network could drop the datagram. Fails with the system's text.
core::Result<boost::asio::ip::udp::socket> open_connected_udp_socket(boost::asio::any_io_executor executor,
                                                                     const boost::asio::ip::udp::endpoint& peer);

}  // namespace tavrin::net

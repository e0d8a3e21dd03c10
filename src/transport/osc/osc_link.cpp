/*
 * Opens and uses the connected UDP socket an OscLink holds. open_osc_link resolves the camera,
 * connects a socket to port 57110 through the net helpers and wraps it; send_osc_message encodes a
 * message and sends it as one datagram.
 */
#include "transport/osc/osc_link.hpp"

#include <boost/asio/ip/udp.hpp>
#include <boost/asio/this_coro.hpp>

#include "net/resolve.hpp"
#include "net/udp_connect.hpp"

namespace tavrin::transport {

namespace asio = boost::asio;
using asio::ip::udp;

// Keeps the Asio socket type out of the header, so includers of osc_link.hpp need no UDP headers.
struct OscLink::Socket {
  udp::socket socket;
};

OscLink::OscLink(std::unique_ptr<Socket> socket) : socket_(std::move(socket)) {}
OscLink::OscLink(OscLink&&) noexcept = default;
OscLink& OscLink::operator=(OscLink&&) noexcept = default;
OscLink::~OscLink() = default;

asio::awaitable<core::Result<OscLink>> open_osc_link(std::string_view host) {
  const auto address = co_await net::resolve_camera_address(host, kOscCameraPort);
  if (!address) co_return core::fail(address.error());
  // The socket runs on the coroutine's own executor, so it belongs to whatever context awaits
  // open_osc_link.
  auto socket = net::open_connected_udp_socket(co_await asio::this_coro::executor,
                                          udp::endpoint(address->ip, address->port));
  if (!socket) co_return core::fail(socket.error());
  co_return OscLink(std::make_unique<OscLink::Socket>(std::move(*socket)));
}

bool send_osc_message(OscLink& link, const OscMessage& message) {
  const auto datagram = encode_osc_message(message);
  boost::system::error_code error;
  // The error_code overload keeps a failed send from throwing; send_osc_message dereferences
  // socket_, so the link must not have been moved from.
  link.socket_->socket.send(asio::buffer(datagram), 0, error);
  return !error;
}

}  // namespace tavrin::transport

#include "transport/osc_link.hpp"

#include <boost/asio/ip/udp.hpp>
#include <boost/asio/this_coro.hpp>

#include "transport/resolve.hpp"

namespace tavrin::transport {

namespace asio = boost::asio;
using asio::ip::udp;

struct OscLink::Socket {
  udp::socket socket;
};

OscLink::OscLink(std::unique_ptr<Socket> socket) : socket_(std::move(socket)) {}
OscLink::OscLink(OscLink&&) noexcept = default;
OscLink& OscLink::operator=(OscLink&&) noexcept = default;
OscLink::~OscLink() = default;

asio::awaitable<core::Result<OscLink>> open_osc_link(std::string_view host) {
  const auto address = co_await resolve_camera_address(host, kOscCameraPort);
  if (!address) co_return core::fail(address.error());
  const udp::endpoint endpoint(address->ip, address->port);
  udp::socket socket(co_await asio::this_coro::executor);
  boost::system::error_code error;
  socket.open(endpoint.protocol(), error);
  // The wildcard of the camera address's family: IPv6 cameras work too.
  if (!error) socket.bind(udp::endpoint(endpoint.protocol(), 0), error);
  if (!error) socket.connect(endpoint, error);
  // Sends never wait: a datagram the system cannot take at once is dropped,
  // as the network could drop it.
  if (!error) socket.non_blocking(true, error);
  if (error) co_return core::fail(error.message());
  co_return OscLink(std::make_unique<OscLink::Socket>(std::move(socket)));
}

bool send_osc_message(OscLink& link, const OscMessage& message) {
  const auto datagram = encode_osc_message(message);
  boost::system::error_code error;
  link.socket_->socket.send(asio::buffer(datagram), 0, error);
  return !error;
}

}  // namespace tavrin::transport

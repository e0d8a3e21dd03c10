/*
 * Opens, binds, connects and sets non-blocking, in that order; each step runs only if every
 * earlier one succeeded, and the first error's text is returned.
 */
#include "net/udp_connect.hpp"

namespace tavrin::net {

using boost::asio::ip::udp;

core::Result<udp::socket> open_connected_udp_socket(boost::asio::any_io_executor executor,
                                                    const udp::endpoint& peer) {
  udp::socket socket(std::move(executor));
  boost::system::error_code error;
  socket.open(peer.protocol(), error);
  if (!error) socket.bind(udp::endpoint(peer.protocol(), 0), error);
  if (!error) socket.connect(peer, error);
  if (!error) socket.non_blocking(true, error);
  if (error) return core::fail(error.message());
  return socket;
}

}  // namespace tavrin::net

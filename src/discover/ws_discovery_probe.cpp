/*
 * Runs one WS-Discovery scan on one interface. set_up opens a UDP socket on the interface, and the
 * Probe is sent to the multicast group twice with a pause between. Every datagram that arrives
 * before one shared deadline goes to read_probe_match. Send errors are dropped and a failed set-up
 * gives an empty list, so the coroutine returns hits, never errors.
 */
#include "discover/ws_discovery_probe.hpp"

#include "core/timeout.hpp"
#include "discover/ws_discovery_answer.hpp"
#include "discover/ws_discovery_message.hpp"
#include "net/deadline_io.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/ip/multicast.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace tavrin::discover {
namespace {

namespace asio = boost::asio;
using asio::ip::udp;
// as_tuple makes awaited operations yield (error, result) instead of throwing, which is what lets
// a failed send be dropped.
constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);
constexpr std::size_t kReceiveBuffer = 16384;
constexpr int kMulticastTimeToLive = 2;

// Address reuse, bound to the interface at any port, multicast out of it.
bool set_up(udp::socket& socket, const asio::ip::address_v4& local) {
  boost::system::error_code error;
  socket.open(udp::v4(), error);
  // Each step runs only while no error is set; reuse_address comes before bind, and port 0 lets
  // the system choose the port that answers come back to.
  if (!error) socket.set_option(udp::socket::reuse_address(true), error);
  if (!error) socket.bind(udp::endpoint(local, 0), error);
  if (!error) socket.set_option(asio::ip::multicast::outbound_interface(local), error);
  if (!error) socket.set_option(asio::ip::multicast::hops(kMulticastTimeToLive), error);
  // Closing on any failure makes is_open the single success test; close reuses the same error
  // variable.
  if (error) socket.close(error);
  return socket.is_open();
}

asio::awaitable<void> send_ignoring_failure(udp::socket& socket, const std::string& message,
                                            const udp::endpoint& group) {
  auto sending = socket.async_send_to(asio::buffer(message), group, kTuple);
  // The tuple's error is discarded, so a failed send neither throws nor ends the scan.
  co_await std::move(sending);
}

}  // namespace

asio::awaitable<std::vector<ProbeHit>> ws_discovery_probe(std::uint32_t interface_address, ScanTiming timing) {
  udp::socket socket(co_await asio::this_coro::executor);
  if (!set_up(socket, asio::ip::address_v4(interface_address))) co_return std::vector<ProbeHit>();
  const std::string message = build_probe_message(make_probe_message_id(std::chrono::system_clock::now()));
  const udp::endpoint group(asio::ip::make_address_v4(kWsDiscoveryGroup), kWsDiscoveryPort);
  co_await send_ignoring_failure(socket, message, group);
  co_await core::sleep_for(timing.ws_discovery_resend);
  co_await send_ignoring_failure(socket, message, group);

  // The deadline is taken after the second send and shared by every receive, so each receive waits
  // only for the time that is left.
  const auto deadline = net::deadline_in(timing.ws_discovery_listen);
  // One buffer serves every datagram; only the first `*size` bytes are parsed each time.
  std::vector<char> buffer(kReceiveBuffer, 0);
  std::vector<ProbeHit> hits;
  for (;;) {
    udp::endpoint sender;
    const auto size = co_await net::receive_from_by(socket, asio::buffer(buffer), sender, deadline);
    // An empty result ends listening; a zero-length datagram or a non-IPv4 sender is skipped and
    // listening goes on.
    if (!size) break;
    if (!*size || !sender.address().is_v4()) continue;
    auto hit = read_probe_match(std::string_view(buffer.data(), **size), sender.address().to_v4().to_uint());
    if (hit) hits.push_back(std::move(*hit));
  }
  co_return hits;
}

}  // namespace tavrin::discover

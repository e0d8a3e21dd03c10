/*
 * Keeps the telemetry side of a session in one loop over a bound UDP socket. When its time has
 * come it sends a heartbeat, then it makes one receive bounded by timing.receive, so the next
 * heartbeat is held up by at most that long. Each heartbeat looks the camera host up again and
 * renews the address list. Only datagrams from those addresses reach take_hcrop_datagram, under
 * the record's lock.
 */
#include "transport/hcrop/hcrop_telemetry_task.hpp"

#include <algorithm>
#include <boost/asio.hpp>
#include <chrono>
#include <optional>
#include <vector>

#include "net/deadline_io.hpp"
#include "net/resolve.hpp"

namespace tavrin::transport {
namespace asio = boost::asio;
using asio::ip::udp;

namespace {

// Looks the camera host up again, renewing `addresses` when that gives any,
// and sends the heartbeat to its first IPv4 address (or its first address).
// Returns the failure's text.
asio::awaitable<std::optional<std::string>> send_heartbeat(
    udp::socket& socket, const std::string& host, std::vector<asio::ip::address>& addresses) {
  // A failed look-up returns its text and leaves the earlier addresses in place.
  auto camera = co_await net::resolve_camera_addresses(host, hcrop_telemetry_port);
  if (!camera) co_return camera.error();
  addresses.clear();
  for (const auto& address : *camera) addresses.push_back(address.ip);

  // The heartbeat goes to the first address the look-up returned.
  const udp::endpoint target(camera->front().ip, hcrop_telemetry_port);
  auto [send_error, sent] = co_await socket.async_send_to(asio::buffer(hcrop_heartbeat), target,
                                                          asio::as_tuple(asio::use_awaitable));
  if (send_error) co_return send_error.message();
  co_return std::nullopt;
}

}  // namespace

core::Result<udp::socket> bind_hcrop_telemetry_socket(asio::any_io_executor executor) {
  udp::socket socket(executor);
  boost::system::error_code error;
  socket.open(udp::v4(), error);
  // The bind is tried only if the open worked, and either failure returns the system's text.
  if (!error) socket.bind(udp::endpoint(asio::ip::address_v4::any(), hcrop_telemetry_port), error);
  if (error) return core::fail(error.message());
  return socket;
}

asio::awaitable<void> hcrop_telemetry_task(udp::socket socket, std::string host,
                                           std::shared_ptr<core::Locked<HcropTelemetry>> record,
                                           HcropTelemetryTiming timing) {
  std::vector<std::uint8_t> buffer(hcrop_datagram_limit);
  std::vector<asio::ip::address> addresses;
  // The first heartbeat is already due, so it goes out before the first receive.
  auto next_heartbeat = std::chrono::steady_clock::now();
  for (;;) {
    if (std::chrono::steady_clock::now() >= next_heartbeat) {
      const auto failure = co_await send_heartbeat(socket, host, addresses);
      next_heartbeat = net::deadline_in(timing.heartbeat);
      auto telemetry = co_await record->lock();
      // A heartbeat is counted whether or not it failed. A failure is kept as the problem until
      // another replaces it, and a success does not clear it.
      ++telemetry->heartbeats_sent;
      if (failure) telemetry->problem = "heartbeat failed: " + *failure;
    }
    // The length is the datagram's own, also when it is longer than the buffer.
    udp::endpoint from;
    const auto length = co_await net::receive_from_by(socket, asio::buffer(buffer), from,
                                                      net::deadline_in(timing.receive), MSG_TRUNC);
    // A failed or timed-out receive is skipped, and so is an empty datagram.
    if (!length || !*length || **length == 0) continue;
    // Until a look-up has worked the list is empty, so every datagram is skipped.
    if (std::find(addresses.begin(), addresses.end(), from.address()) == addresses.end()) continue;
    auto telemetry = co_await record->lock();
    // The span never reaches past the buffer. The full length is still passed on, so oversize
    // datagrams are counted but not decoded.
    take_hcrop_datagram(*telemetry, std::span(buffer.data(), std::min(**length, buffer.size())),
                        **length);
  }
}

}  // namespace tavrin::transport

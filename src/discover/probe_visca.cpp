/*
 * Probes a host for VISCA, once over UDP and once over raw TCP, by sending the version inquiry and
 * accepting only a completion that carries a vendor id. Each probe holds one permit from its start
 * to its end. The vendor id picks the label that the hit reports.
 */
#include "discover/probe_answers.hpp"
#include "discover/probe_host.hpp"
#include "net/deadline_io.hpp"
#include "net/udp_connect.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <array>

namespace tavrin::discover {

namespace asio = boost::asio;

asio::awaitable<std::optional<ProbeHit>> probe_visca_udp(std::uint32_t host, std::uint16_t port,
                                                         ProbePermits permits, ScanTiming timing) {
  auto permit = co_await permits->acquire();
  // A connected UDP socket receives datagrams only from the probed peer, so a stray answer from
  // another host cannot count.
  auto opened = net::open_connected_udp_socket(
      co_await asio::this_coro::executor, asio::ip::udp::endpoint(asio::ip::address_v4(host), port));
  if (!opened) co_return std::nullopt;
  auto& socket = *opened;
  const auto request = visca_udp_probe_request();
  auto sending = socket.async_send(asio::buffer(request), asio::as_tuple(asio::use_awaitable));
  auto [send_error, sent] = co_await std::move(sending);
  (void)sent;
  // Only the send's error matters here; the wait for the send has no deadline of its own.
  if (send_error) co_return std::nullopt;
  // A longer datagram is cut to these 128 bytes, and only its leading bytes are read.
  std::array<std::uint8_t, 128> buffer{};
  const auto size = co_await net::receive_by(socket, asio::buffer(buffer), net::deadline_in(timing.visca_reply));
  if (!size || !*size) co_return std::nullopt;
  // Only the bytes received are passed on, never the untouched zeros of the buffer.
  const auto vendor = visca_udp_probe_vendor(std::span(buffer).first(**size));
  if (!vendor) co_return std::nullopt;
  co_return make_visca_udp_match(host, visca_vendor_label(*vendor));
}

asio::awaitable<std::optional<ProbeHit>> probe_visca_tcp(std::uint32_t host, std::uint16_t port,
                                                         ProbePermits permits, ScanTiming timing) {
  auto permit = co_await permits->acquire();
  asio::ip::tcp::socket socket(co_await asio::this_coro::executor);
  const asio::ip::tcp::endpoint peer(asio::ip::address_v4(host), port);
  const auto connected = co_await net::connect_by(socket, peer, net::deadline_in(timing.connect));
  if (!connected || !*connected) co_return std::nullopt;
  const auto inquiry = visca_version_inquiry();
  const auto written =
      co_await net::write_by(socket, asio::buffer(inquiry.data(), inquiry.size()), net::deadline_in(timing.visca_reply));
  if (!written || !*written) co_return std::nullopt;
  std::array<std::uint8_t, 64> buffer{};
  // A single read must bring the whole nine-byte completion; a completion split across reads gives
  // no hit.
  const auto size = co_await net::read_some_by(socket, asio::buffer(buffer), net::deadline_in(timing.visca_reply));
  if (!size || !*size) co_return std::nullopt;
  const auto vendor = visca_tcp_probe_vendor(std::span(buffer).first(**size));
  if (!vendor) co_return std::nullopt;
  co_return make_visca_tcp_hit(host, visca_vendor_label(*vendor));
}

}  // namespace tavrin::discover

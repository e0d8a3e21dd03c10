/*
 * Probes a host for the camcorder protocol by connecting within the connect limit, sending the
 * log-in and reading until the reply shows a challenge. It holds one permit throughout.
 */
#include "discover/probe_answers.hpp"
#include "discover/probe_host.hpp"
#include "net/deadline_io.hpp"

#include <boost/asio/this_coro.hpp>

#include <array>

namespace tavrin::discover {

namespace asio = boost::asio;

asio::awaitable<std::optional<ProbeHit>> probe_hcrop(std::uint32_t host, std::uint16_t port,
                                                     ProbePermits permits, ScanTiming timing) {
  // The permit lives until the coroutine returns, so it covers the connect, the write and every
  // read.
  auto permit = co_await permits->acquire();
  asio::ip::tcp::socket socket(co_await asio::this_coro::executor);
  const asio::ip::tcp::endpoint peer(asio::ip::address_v4(host), port);
  const auto connected = co_await net::connect_by(socket, peer, net::deadline_in(timing.connect));
  if (!connected || !*connected) co_return std::nullopt;
  const std::string login = hcrop_probe_request();
  const auto written = co_await net::write_by(socket, asio::buffer(login), net::deadline_in(timing.hcrop_reply));
  if (!written || !*written) co_return std::nullopt;
  // Only a reply that holds a challenge counts; the log-in goes no further.
  const auto deadline = net::deadline_in(timing.hcrop_reply);
  NonceWatch watch;
  std::array<char, 1024> buffer{};
  for (;;) {
    const auto size = co_await net::read_some_by(socket, asio::buffer(buffer), deadline);
    // An end of stream, an error or the deadline ends the probe without a hit.
    if (!size || !*size) co_return std::nullopt;
    if (watch.take(std::string_view(buffer.data(), **size))) co_return make_hcrop_hit(host);
  }
}

}  // namespace tavrin::discover

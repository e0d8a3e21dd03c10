#include "discover/probe_answers.hpp"
#include "discover/probe_host.hpp"
#include "discover/probe_socket.hpp"

#include <boost/asio/this_coro.hpp>

#include <array>

namespace tavrin::discover {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

}  // namespace

asio::awaitable<std::optional<ProbeHit>> probe_hcrop(std::uint32_t host, std::uint16_t port,
                                                         ProbePermits permits) {
  auto permit = co_await permits->acquire();
  asio::ip::tcp::socket socket(co_await asio::this_coro::executor);
  if (!co_await connect_within(socket, asio::ip::tcp::endpoint(asio::ip::address_v4(host), port), 350ms)) {
    co_return std::nullopt;
  }
  const std::string login = hcrop_probe_request();
  if (!co_await write_all(socket, asio::buffer(login))) co_return std::nullopt;
  // Only a reply that holds a challenge counts; the log-in goes no further.
  const auto deadline = Clock::now() + 900ms;
  NonceWatch watch;
  std::array<char, 1024> buffer{};
  for (;;) {
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) co_return std::nullopt;
    const auto size = co_await read_some_within(socket, asio::buffer(buffer), left);
    if (!size) co_return std::nullopt;
    if (watch.take(std::string_view(buffer.data(), *size))) co_return make_hcrop_hit(host);
  }
}

}  // namespace tavrin::discover

/*
 * Resolves and connects within one deadline, fixed before resolving, so time spent on the look-up
 * is taken from the connect; nothing from either step means the limit passed.
 */
#include "net/tcp_connect.hpp"

#include <boost/asio.hpp>

#include "net/deadline_io.hpp"
#include "net/resolve.hpp"

namespace tavrin::net {
namespace asio = boost::asio;
using asio::ip::tcp;

asio::awaitable<std::optional<core::Result<std::shared_ptr<tcp::socket>>>> connect_tcp_within(
    std::string host, std::uint16_t port, std::chrono::steady_clock::duration limit) {
  const auto deadline = deadline_in(limit);
  auto endpoints = co_await resolve_within(host, port, limit);
  if (!endpoints) co_return std::nullopt;
  if (!*endpoints) co_return core::fail(endpoints->error());
  auto socket = std::make_shared<tcp::socket>(co_await asio::this_coro::executor);
  // The connection gets only what remains of the deadline taken at the start.
  const auto connected = co_await connect_by(*socket, std::move(**endpoints), deadline);
  if (!connected) co_return std::nullopt;
  if (!*connected) co_return core::fail(connected->error());
  co_return socket;
}

}  // namespace tavrin::net

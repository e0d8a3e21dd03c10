#include "net/tcp_connect.hpp"

#include <boost/asio.hpp>

#include "core/timeout.hpp"
#include "core/unbounded_queue.hpp"
#include "net/deadline_io.hpp"

namespace tavrin::net {
namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

using Endpoints = core::Result<tcp::resolver::results_type>;

// The look-up runs on its own; its answer arrives through a queue that the
// caller may stop waiting on.
asio::awaitable<std::optional<Endpoints>> resolve_within(
    const std::string& host, std::uint16_t port, std::chrono::steady_clock::duration limit) {
  auto executor = co_await asio::this_coro::executor;
  auto answers = std::make_shared<core::UnboundedQueue<Endpoints>>(executor);
  auto resolver = std::make_shared<tcp::resolver>(executor);
  resolver->async_resolve(host, std::to_string(port),
                          [answers, resolver](const boost::system::error_code& error,
                                              tcp::resolver::results_type found) {
                            if (error)
                              answers->push(core::fail(error.message()));
                            else
                              answers->push(Endpoints(std::move(found)));
                          });
  auto answer = co_await core::with_timeout(limit, answers->pop());
  if (!answer || !*answer) co_return std::nullopt;
  co_return std::move(**answer);
}

}  // namespace

asio::awaitable<std::optional<core::Result<std::shared_ptr<tcp::socket>>>> connect_tcp_within(
    std::string host, std::uint16_t port, std::chrono::steady_clock::duration limit) {
  const auto deadline = deadline_in(limit);
  auto endpoints = co_await resolve_within(host, port, limit);
  if (!endpoints) co_return std::nullopt;
  if (!*endpoints) co_return core::fail(endpoints->error());
  auto socket = std::make_shared<tcp::socket>(co_await asio::this_coro::executor);
  const auto connected = co_await connect_by(*socket, std::move(**endpoints), deadline);
  if (!connected) co_return std::nullopt;
  if (!*connected) co_return core::fail(connected->error());
  co_return socket;
}

}  // namespace tavrin::net

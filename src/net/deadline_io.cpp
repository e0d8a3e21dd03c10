#include "net/deadline_io.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <tuple>

namespace tavrin::net {
namespace asio = boost::asio;
using asio::ip::tcp;
using asio::ip::udp;
using boost::system::error_code;

namespace {

constexpr auto kDeferredTuple = asio::as_tuple(asio::deferred);

// Runs `operation` (deferred, its outcome a tuple led by the error code)
// against a timer set to `deadline`; whichever ends first cancels the other.
// An outcome the operation reached in the same instant as the deadline is
// kept; one it only reached by being cancelled is not.
template <typename Outcome, typename Operation>
asio::awaitable<std::optional<Outcome>> until(Deadline deadline, Operation operation) {
  if (std::chrono::steady_clock::now() >= deadline) co_return std::nullopt;
  asio::steady_timer timer(co_await asio::this_coro::executor, deadline);
  auto first_done = asio::experimental::make_parallel_group(std::move(operation), timer.async_wait(kDeferredTuple))
                        .async_wait(asio::experimental::wait_for_one(), asio::use_awaitable);
  auto [order, outcome, expiry] = co_await std::move(first_done);
  (void)expiry;
  if (order[0] == 1 && std::get<0>(outcome) == asio::error::operation_aborted) co_return std::nullopt;
  co_return outcome;
}

Bounded<void> settled(const std::optional<std::tuple<error_code>>& outcome) {
  if (!outcome) return std::nullopt;
  if (const auto& error = std::get<0>(*outcome)) return core::fail(error.message());
  return core::Result<void>();
}

Bounded<std::size_t> measured(const std::optional<std::tuple<error_code, std::size_t>>& outcome) {
  if (!outcome) return std::nullopt;
  const auto& [error, size] = *outcome;
  if (error) return core::fail(error.message());
  return size;
}

}  // namespace

asio::awaitable<Bounded<void>> connect_by(tcp::socket& socket, tcp::endpoint peer, Deadline deadline) {
  auto connecting = socket.async_connect(peer, kDeferredTuple);
  co_return settled(co_await until<std::tuple<error_code>>(deadline, std::move(connecting)));
}

asio::awaitable<Bounded<void>> connect_by(tcp::socket& socket, tcp::resolver::results_type peers,
                                          Deadline deadline) {
  auto connecting = asio::async_connect(socket, peers, kDeferredTuple);
  auto outcome = co_await until<std::tuple<error_code, tcp::endpoint>>(deadline, std::move(connecting));
  if (!outcome) co_return std::nullopt;
  co_return settled(std::tuple<error_code>(std::get<0>(*outcome)));
}

asio::awaitable<Bounded<void>> write_by(tcp::socket& socket, asio::const_buffer bytes, Deadline deadline) {
  auto writing = asio::async_write(socket, bytes, kDeferredTuple);
  auto outcome = co_await until<std::tuple<error_code, std::size_t>>(deadline, std::move(writing));
  if (!outcome) co_return std::nullopt;
  co_return settled(std::tuple<error_code>(std::get<0>(*outcome)));
}

asio::awaitable<Bounded<std::size_t>> read_some_by(tcp::socket& socket, asio::mutable_buffer buffer,
                                                   Deadline deadline) {
  auto reading = socket.async_read_some(buffer, kDeferredTuple);
  co_return measured(co_await until<std::tuple<error_code, std::size_t>>(deadline, std::move(reading)));
}

asio::awaitable<Bounded<std::size_t>> receive_by(udp::socket& socket, asio::mutable_buffer buffer,
                                                 Deadline deadline) {
  auto receiving = socket.async_receive(buffer, kDeferredTuple);
  co_return measured(co_await until<std::tuple<error_code, std::size_t>>(deadline, std::move(receiving)));
}

asio::awaitable<Bounded<std::size_t>> receive_from_by(udp::socket& socket, asio::mutable_buffer buffer,
                                                      udp::endpoint& sender, Deadline deadline,
                                                      asio::socket_base::message_flags flags) {
  auto receiving = socket.async_receive_from(buffer, sender, flags, kDeferredTuple);
  co_return measured(co_await until<std::tuple<error_code, std::size_t>>(deadline, std::move(receiving)));
}

}  // namespace tavrin::net

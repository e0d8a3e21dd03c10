#include "net/deadline_io.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <tuple>

#include "core/on_strand.hpp"

namespace tavrin::net {
namespace asio = boost::asio;
using asio::ip::tcp;
using asio::ip::udp;
using boost::system::error_code;

namespace {

constexpr auto kDeferredTuple = asio::as_tuple(asio::deferred);

// Runs the operation `start` makes of a completion token (deferred, its outcome
// a tuple led by the error code) against a timer set to `deadline`; whichever
// ends first cancels the other. An outcome the operation reached in the same
// instant as the deadline is kept; one it only reached by being cancelled is
// not. Runs on a strand of its own (see until), where both parts finish.
template <typename Outcome, typename Start>
asio::awaitable<std::optional<Outcome>> race_deadline(Deadline deadline, Start start) {
  auto strand = co_await asio::this_coro::executor;
  asio::steady_timer timer(strand, deadline);
  auto group = asio::experimental::make_parallel_group(start(asio::bind_executor(strand, kDeferredTuple)),
                                                       timer.async_wait(kDeferredTuple));
  auto first_done = group.async_wait(asio::experimental::wait_for_one(), asio::use_awaitable);
  auto [order, outcome, expiry] = co_await std::move(first_done);
  (void)expiry;
  if (order[0] == 1 && std::get<0>(outcome) == asio::error::operation_aborted) co_return std::nullopt;
  co_return outcome;
}

// The race on a strand made for the call. Left to themselves the socket
// operation finishes on the socket's executor (another task's strand, or
// none) and the timer on the caller's; with several runtime threads the two,
// and the caller's next step, would then run at once, the group's cancellation
// of the one racing the completion of the other.
template <typename Outcome, typename Start>
asio::awaitable<std::optional<Outcome>> until(Deadline deadline, Start start) {
  if (std::chrono::steady_clock::now() >= deadline) co_return std::nullopt;
  auto executor = co_await asio::this_coro::executor;
  auto racing = core::on_strand(asio::make_strand(executor), race_deadline<Outcome>(deadline, std::move(start)));
  co_return co_await std::move(racing);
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

// A read whose deadline came first still takes what is already in the socket,
// without waiting: data that arrived in time counts even when the wake-up for
// it has not come through yet (seen on a busy machine). `read` is the plain
// read of the same kind, which returns at once when something is there.
template <typename Socket, typename Read>
Bounded<std::size_t> measured_at_deadline(const std::optional<std::tuple<error_code, std::size_t>>& outcome,
                                          Socket& socket, Read read) {
  if (outcome) return measured(outcome);
  error_code error;
  if (socket.available(error) == 0 || error) return std::nullopt;
  const std::size_t size = read(error);
  if (error) return std::nullopt;
  return size;
}

}  // namespace

asio::awaitable<Bounded<void>> connect_by(tcp::socket& socket, tcp::endpoint peer, Deadline deadline) {
  auto connecting = [&socket, peer](auto token) { return socket.async_connect(peer, token); };
  co_return settled(co_await until<std::tuple<error_code>>(deadline, connecting));
}

asio::awaitable<Bounded<void>> connect_by(tcp::socket& socket, tcp::resolver::results_type peers,
                                          Deadline deadline) {
  auto connecting = [&socket, &peers](auto token) { return asio::async_connect(socket, peers, token); };
  auto outcome = co_await until<std::tuple<error_code, tcp::endpoint>>(deadline, connecting);
  if (!outcome) co_return std::nullopt;
  co_return settled(std::tuple<error_code>(std::get<0>(*outcome)));
}

asio::awaitable<Bounded<void>> write_by(tcp::socket& socket, asio::const_buffer bytes, Deadline deadline) {
  auto writing = [&socket, bytes](auto token) { return asio::async_write(socket, bytes, token); };
  auto outcome = co_await until<std::tuple<error_code, std::size_t>>(deadline, writing);
  if (!outcome) co_return std::nullopt;
  co_return settled(std::tuple<error_code>(std::get<0>(*outcome)));
}

asio::awaitable<Bounded<std::size_t>> read_some_by(tcp::socket& socket, asio::mutable_buffer buffer,
                                                   Deadline deadline) {
  auto reading = [&socket, buffer](auto token) { return socket.async_read_some(buffer, token); };
  const auto outcome = co_await until<std::tuple<error_code, std::size_t>>(deadline, reading);
  co_return measured_at_deadline(outcome, socket, [&](error_code& error) { return socket.read_some(buffer, error); });
}

asio::awaitable<Bounded<std::size_t>> receive_by(udp::socket& socket, asio::mutable_buffer buffer,
                                                 Deadline deadline) {
  auto receiving = [&socket, buffer](auto token) { return socket.async_receive(buffer, token); };
  const auto outcome = co_await until<std::tuple<error_code, std::size_t>>(deadline, receiving);
  co_return measured_at_deadline(outcome, socket, [&](error_code& error) { return socket.receive(buffer, 0, error); });
}

asio::awaitable<Bounded<std::size_t>> receive_from_by(udp::socket& socket, asio::mutable_buffer buffer,
                                                      udp::endpoint& sender, Deadline deadline,
                                                      asio::socket_base::message_flags flags) {
  auto receiving = [&socket, buffer, &sender, flags](auto token) {
    return socket.async_receive_from(buffer, sender, flags, token);
  };
  const auto outcome = co_await until<std::tuple<error_code, std::size_t>>(deadline, receiving);
  co_return measured_at_deadline(outcome, socket,
                                 [&](error_code& error) { return socket.receive_from(buffer, sender, flags, error); });
}

}  // namespace tavrin::net

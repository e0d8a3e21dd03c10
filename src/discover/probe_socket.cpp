/*
 * Wraps single socket operations in time limits and folds every outcome into a bool or an optional
 * byte count. Each function starts its Asio operation with as_tuple and then waits for it through
 * core::with_timeout. bytes_of turns an empty wait result, an error or zero bytes into nothing.
 */
#include "discover/probe_socket.hpp"

#include "core/timeout.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

namespace tavrin::discover {
namespace {

namespace asio = boost::asio;
// as_tuple delivers the error code and byte count as a tuple, so a failed operation does not throw
// out of the coroutine.
constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);

std::optional<std::size_t> bytes_of(const std::optional<std::tuple<boost::system::error_code, std::size_t>>& done) {
  if (!done) return std::nullopt;
  const auto& [error, size] = *done;
  // A read of zero bytes is treated like a failure, which is why callers never see 0.
  if (error || size == 0) return std::nullopt;
  return size;
}

}  // namespace

asio::awaitable<bool> connect_within(asio::ip::tcp::socket& socket, asio::ip::tcp::endpoint peer,
                                     ProbeDuration limit) {
  auto connecting = socket.async_connect(peer, kTuple);
  auto done = co_await core::with_timeout(limit, std::move(connecting));
  // The connection counts as made only when the wait finished within the limit and carried no
  // error code.
  co_return done && !std::get<0>(*done);
}

asio::awaitable<bool> write_all(asio::ip::tcp::socket& socket, asio::const_buffer bytes) {
  // async_write keeps writing until all bytes are sent or an error occurs; this wait has no time
  // limit.
  auto writing = asio::async_write(socket, bytes, kTuple);
  auto [error, size] = co_await std::move(writing);
  (void)size;
  co_return !error;
}

asio::awaitable<std::optional<std::size_t>> read_some_within(asio::ip::tcp::socket& socket,
                                                             asio::mutable_buffer buffer, ProbeDuration limit) {
  auto reading = socket.async_read_some(buffer, kTuple);
  co_return bytes_of(co_await core::with_timeout(limit, std::move(reading)));
}

asio::awaitable<std::optional<std::size_t>> receive_within(asio::ip::udp::socket& socket,
                                                           asio::mutable_buffer buffer, ProbeDuration limit) {
  auto receiving = socket.async_receive(buffer, kTuple);
  co_return bytes_of(co_await core::with_timeout(limit, std::move(receiving)));
}

}  // namespace tavrin::discover

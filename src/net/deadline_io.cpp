#include "net/deadline_io.hpp"

#include "core/aborted.hpp"

#include <sys/ioctl.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/cancellation_state.hpp>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <memory>
#include <mutex>
#include <tuple>

namespace tavrin::net {
namespace asio = boost::asio;
using asio::ip::tcp;
using asio::ip::udp;
using boost::system::error_code;

namespace {

constexpr auto kAsTuple = asio::as_tuple(asio::use_awaitable);

// The completion signature whose arguments make up `Outcome`.
template <typename Outcome>
struct Signature;
template <typename... Values>
struct Signature<std::tuple<Values...>> {
  using type = void(Values...);
};

// Whether bytes or a datagram wait in the socket `handle`, ready to be read.
// Asks the system alone, so it may be called beside an operation on the socket.
bool data_waiting(int handle) {
  int size = 0;
  return ::ioctl(handle, FIONREAD, &size) == 0 && size > 0;
}

// How soon a deadline that found data waiting looks again.
constexpr auto kLookAgain = std::chrono::milliseconds(1);

// One timed wait: the signal that reaches the socket operation, its timer,
// and whether the operation is still running. The timer and the caller's
// cancellation may fire on other threads than the operation's completion: the
// lock is held while the operation starts, while a signal is emitted and while
// the timer is set or cancelled, so that nothing emits into a slot that the
// operation is filling or that the caller has moved on from.
//
// The deadline does not cancel a read that has data waiting for it. The
// system's readiness report for that data and the timer's expiry can come out
// of one pass of the event loop (a pass that ran late on a busy machine). A
// single thread would run the socket's I/O from that pass before the expired
// timers, but the runtime has several: the timer's handler and the socket's
// I/O run on different threads then, and a cancellation that came first would
// end the read with the data left in the socket. The read is left to take it
// instead; the timer looks again shortly.
class Watch : public std::enable_shared_from_this<Watch> {
 public:
  // `readable`: the socket a read waits on, or -1.
  Watch(const asio::any_io_executor& executor, Deadline deadline, int readable)
      : timer_(executor, deadline), readable_(readable) {}

  // Starts the operation with the watch's signal as its cancellation slot,
  // then the timer.
  template <typename Start, typename Handler>
  void start(Start& start, Handler handler) {
    std::lock_guard lock(mutex_);
    start(asio::bind_cancellation_slot(signal_.slot(), std::move(handler)));
    arm();
  }
  // A cancellation of the caller.
  void cancel(asio::cancellation_type type) {
    std::lock_guard lock(mutex_);
    if (running_) signal_.emit(type);
  }
  // Marks the operation done; true when the deadline had cancelled it.
  bool finish() {
    std::lock_guard lock(mutex_);
    running_ = false;
    timer_.cancel();
    return expired_;
  }

 private:
  void arm() {
    timer_.async_wait([self = shared_from_this()](error_code error) {
      if (!error) self->expire();
    });
  }
  void expire() {
    std::lock_guard lock(mutex_);
    if (!running_) return;
    if (readable_ >= 0 && data_waiting(readable_)) {
      timer_.expires_after(kLookAgain);
      arm();
      return;
    }
    expired_ = true;
    signal_.emit(asio::cancellation_type::all);
  }

  std::mutex mutex_;
  asio::steady_timer timer_;
  asio::cancellation_signal signal_;
  const int readable_;
  bool running_ = true;
  bool expired_ = false;
};

// Runs the one-step operation `start` makes of a completion handler (its
// outcome a tuple led by the error code) until `deadline`, on the caller's
// executor, where it completes, so that no strand is needed: the watch's
// timer cancels it then, and a cancellation of the caller reaches it too (the
// wait then throws operation_aborted, as the caller's next wait would). An
// outcome the operation reached in the same instant as the deadline is kept;
// one it only reached by being cancelled at the deadline is not. For a read,
// `readable` is its socket (see Watch).
//
// One step only: the operation fills its cancellation slot once, when it
// starts, under the watch's lock. A composed operation (async_write, a
// connect over several endpoints) fills it again from its own intermediate
// steps, on whatever thread those run, where a signal from the timer could
// meet it; such operations are looped here step by step instead.
template <typename Outcome, typename Start>
asio::awaitable<std::optional<Outcome>> until(Deadline deadline, Start start, int readable = -1) {
  if (std::chrono::steady_clock::now() >= deadline) co_return std::nullopt;
  auto watch = std::make_shared<Watch>(co_await asio::this_coro::executor, deadline, readable);
  asio::cancellation_state state = co_await asio::this_coro::cancellation_state;
  asio::cancellation_slot caller = state.slot();
  if (caller.is_connected()) caller.assign([watch](asio::cancellation_type type) { watch->cancel(type); });
  struct Unhook {
    asio::cancellation_slot slot;
    ~Unhook() {
      if (slot.is_connected()) slot.clear();
    }
  } unhook{caller};
  auto operation = asio::async_initiate<decltype(kAsTuple), typename Signature<Outcome>::type>(
      [&watch, &start](auto handler) { watch->start(start, std::move(handler)); }, kAsTuple);
  Outcome outcome = co_await std::move(operation);
  const bool expired = watch->finish();
  if (std::get<0>(outcome) == asio::error::operation_aborted) {
    if (expired) co_return std::nullopt;
    // Cut off by the caller's own cancellation: no failure of the peer's.
    co_await core::throw_if_cancelled();
  }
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
  auto connecting = [&socket, peer](auto handler) { socket.async_connect(peer, std::move(handler)); };
  co_return settled(co_await until<std::tuple<error_code>>(deadline, connecting));
}

asio::awaitable<Bounded<void>> connect_by(tcp::socket& socket, tcp::resolver::results_type peers,
                                          Deadline deadline) {
  // As asio::async_connect: each peer in turn on a fresh socket, the last
  // failure when none takes the connection.
  Bounded<void> outcome = core::fail(error_code(asio::error::not_found).message());
  for (const auto& peer : peers) {
    error_code ignored;
    socket.close(ignored);
    outcome = co_await connect_by(socket, peer.endpoint(), deadline);
    if (!outcome || *outcome) break;
  }
  co_return outcome;
}

asio::awaitable<Bounded<void>> write_by(tcp::socket& socket, asio::const_buffer bytes, Deadline deadline) {
  for (std::size_t written = 0; written < bytes.size();) {
    auto writing = [&socket, rest = bytes + written](auto handler) { socket.async_write_some(rest, std::move(handler)); };
    const auto outcome = co_await until<std::tuple<error_code, std::size_t>>(deadline, writing);
    if (!outcome) co_return std::nullopt;
    const auto& [error, size] = *outcome;
    if (error) co_return core::fail(error.message());
    written += size;
  }
  co_return core::Result<void>();
}

asio::awaitable<Bounded<std::size_t>> read_some_by(tcp::socket& socket, asio::mutable_buffer buffer,
                                                   Deadline deadline) {
  auto reading = [&socket, buffer](auto handler) { socket.async_read_some(buffer, std::move(handler)); };
  co_return measured(co_await until<std::tuple<error_code, std::size_t>>(deadline, reading, socket.native_handle()));
}

asio::awaitable<Bounded<std::size_t>> receive_by(udp::socket& socket, asio::mutable_buffer buffer,
                                                 Deadline deadline) {
  auto receiving = [&socket, buffer](auto handler) { socket.async_receive(buffer, std::move(handler)); };
  co_return measured(co_await until<std::tuple<error_code, std::size_t>>(deadline, receiving, socket.native_handle()));
}

asio::awaitable<Bounded<std::size_t>> receive_from_by(udp::socket& socket, asio::mutable_buffer buffer,
                                                      udp::endpoint& sender, Deadline deadline,
                                                      asio::socket_base::message_flags flags) {
  auto receiving = [&socket, buffer, &sender, flags](auto handler) {
    socket.async_receive_from(buffer, sender, flags, std::move(handler));
  };
  co_return measured(co_await until<std::tuple<error_code, std::size_t>>(deadline, receiving, socket.native_handle()));
}

}  // namespace tavrin::net

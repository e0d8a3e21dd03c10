// Running part of a coroutine's work on a strand of its own.
#pragma once
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <memory>

namespace tavrin::core {

// Runs `operation` on `strand` and waits for it. A cancellation of the caller
// reaches the operation on the strand, through a signal held by shared
// ownership: co_spawn's own forwarding to another executor (Boost 1.81)
// dispatches with a pointer into its handler, which may already be gone when
// the operation ends at the same moment.
template <typename T>
boost::asio::awaitable<T> on_strand(boost::asio::any_io_executor strand, boost::asio::awaitable<T> operation) {
  namespace asio = boost::asio;
  auto signal = std::make_shared<asio::cancellation_signal>();
  asio::cancellation_state state = co_await asio::this_coro::cancellation_state;
  asio::cancellation_slot caller = state.slot();
  if (caller.is_connected()) {
    caller.assign([signal, strand](asio::cancellation_type type) {
      asio::dispatch(strand, [signal, type] { signal->emit(type); });
    });
  }
  struct Unhook {
    asio::cancellation_slot slot;
    ~Unhook() {
      if (slot.is_connected()) slot.clear();
    }
  } unhook{caller};
  auto running = asio::co_spawn(strand, std::move(operation),
                                asio::bind_cancellation_slot(signal->slot(), asio::use_awaitable));
  co_return co_await std::move(running);
}

}  // namespace tavrin::core

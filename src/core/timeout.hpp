// Sleeping and time limits for awaitable operations.
#pragma once
#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/cancellation_condition.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <chrono>
#include <exception>
#include <optional>
#include <type_traits>

#include "core/on_strand.hpp"

namespace tavrin::core {

// Suspends the calling coroutine for `duration` (cancellable).
boost::asio::awaitable<void> sleep_for(std::chrono::steady_clock::duration duration);

namespace detail {

// The operation against a timer, both spawned on the caller's executor;
// whichever ends first cancels the other.
template <typename T>
boost::asio::awaitable<std::optional<T>> race_limit(std::chrono::steady_clock::duration limit,
                                                    boost::asio::awaitable<T> operation) {
  namespace asio = boost::asio;
  auto executor = co_await asio::this_coro::executor;
  auto group = asio::experimental::make_parallel_group(asio::co_spawn(executor, std::move(operation), asio::deferred),
                                                      asio::co_spawn(executor, sleep_for(limit), asio::deferred));
  auto first_done = group.async_wait(asio::experimental::wait_for_one(), asio::use_awaitable);
  auto [order, failure, value, timer_failure] = co_await std::move(first_done);
  (void)timer_failure;
  if (!failure) co_return std::optional<T>(std::move(value));
  if (order[0] == 0) std::rethrow_exception(failure);
  co_return std::nullopt;
}

}  // namespace detail

// Runs `operation` with a time limit. On expiry the operation is cancelled and
// the result is nullopt. A value the operation produced anyway, in the same
// instant the limit passed, is returned rather than lost. An exception of the
// operation passes through unless it came from the cancellation on expiry.
// T must be default-constructible.
//
// The operation and its timer run on a strand made for the call, within the
// caller's executor. On the runtime's plain executor they would finish on two
// threads at once: the one's cancellation of the other would race that one's
// completion, and the caller could go on before its wait was fully set up.
template <typename T>
  requires(!std::is_void_v<T>)
boost::asio::awaitable<std::optional<T>> with_timeout(std::chrono::steady_clock::duration limit,
                                                      boost::asio::awaitable<T> operation) {
  namespace asio = boost::asio;
  auto executor = co_await asio::this_coro::executor;
  auto racing = on_strand(asio::make_strand(executor), detail::race_limit(limit, std::move(operation)));
  co_return co_await std::move(racing);
}

// The same for an operation without a value: false on expiry.
boost::asio::awaitable<bool> with_timeout(std::chrono::steady_clock::duration limit,
                                          boost::asio::awaitable<void> operation);

}  // namespace tavrin::core

// A fair choice between several ready sources.
#pragma once
#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/cancellation_condition.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <array>
#include <cstddef>

#include "core/on_strand.hpp"

namespace tavrin::core {

namespace detail {
std::size_t random_below(std::size_t bound);

// Waits until one of `sources` is ready, each wait spawned on the caller's
// executor; the first to end cancels the others.
template <typename... Sources>
boost::asio::awaitable<void> wait_any_ready(Sources&... sources) {
  namespace asio = boost::asio;
  auto executor = co_await asio::this_coro::executor;
  auto group = asio::experimental::make_parallel_group(asio::co_spawn(executor, sources.wait_ready(), asio::deferred)...);
  auto any_ready = group.async_wait(asio::experimental::wait_for_one(), asio::use_awaitable);
  co_await std::move(any_ready);
}
}  // namespace detail

// Waits until at least one of `sources` is ready and returns the index of one
// ready source, chosen at random among those ready, afresh on every call. A
// source is anything with `bool ready()` and `awaitable<void> wait_ready()`
// whose readiness lasts until its one consumer takes from it (UnboundedQueue,
// BroadcastChannel::Receiver). Nothing is taken: the caller then takes from
// the chosen source, which returns at once. The waits run on a strand made for
// the call, within the caller's executor (see with_timeout).
//
//   switch (co_await select_ready(replies, pushes)) {
//     case 0: ... co_await replies.pop() ...
//     case 1: ... co_await pushes.recv() ...
//   }
template <typename... Sources>
boost::asio::awaitable<std::size_t> select_ready(Sources&... sources) {
  namespace asio = boost::asio;
  static_assert(sizeof...(Sources) > 0);
  for (;;) {
    const std::array<bool, sizeof...(Sources)> ready{sources.ready()...};
    std::array<std::size_t, sizeof...(Sources)> candidates{};
    std::size_t count = 0;
    for (std::size_t i = 0; i < ready.size(); ++i)
      if (ready[i]) candidates[count++] = i;
    if (count > 0) co_return candidates[count == 1 ? 0 : detail::random_below(count)];

    auto executor = co_await asio::this_coro::executor;
    auto any_ready = on_strand(asio::make_strand(executor), detail::wait_any_ready(sources...));
    co_await std::move(any_ready);
  }
}

}  // namespace tavrin::core

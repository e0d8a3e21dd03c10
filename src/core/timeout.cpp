// Sleeping and time limits.
#include "core/timeout.hpp"

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

namespace tavrin::core {

namespace asio = boost::asio;

asio::awaitable<void> sleep_for(std::chrono::steady_clock::duration duration) {
  asio::steady_timer timer(co_await asio::this_coro::executor, duration);
  co_await timer.async_wait(asio::use_awaitable);
}

namespace {

// The operation against a timer, as detail::race_limit.
asio::awaitable<bool> race_limit(std::chrono::steady_clock::duration limit, asio::awaitable<void> operation) {
  auto executor = co_await asio::this_coro::executor;
  auto group = asio::experimental::make_parallel_group(asio::co_spawn(executor, std::move(operation), asio::deferred),
                                                      asio::co_spawn(executor, sleep_for(limit), asio::deferred));
  auto first_done = group.async_wait(asio::experimental::wait_for_one(), asio::use_awaitable);
  auto [order, failure, timer_failure] = co_await std::move(first_done);
  (void)timer_failure;
  if (!failure) co_return true;
  if (order[0] == 0) std::rethrow_exception(failure);
  co_return false;
}

}  // namespace

asio::awaitable<bool> with_timeout(std::chrono::steady_clock::duration limit, asio::awaitable<void> operation) {
  auto executor = co_await asio::this_coro::executor;
  auto racing = on_strand(asio::make_strand(executor), race_limit(limit, std::move(operation)));
  co_return co_await std::move(racing);
}

}  // namespace tavrin::core

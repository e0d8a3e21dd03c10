// The one-permit wake-up.
#include "core/runtime.hpp"
#include "core/timeout.hpp"
#include "core/wake_signal.hpp"
#include "support/run_async.hpp"

#include <gtest/gtest.h>

#include <future>

namespace {

using namespace std::chrono_literals;
using tavrin::core::WakeSignal;
using tavrin::core::with_timeout;
using tavrin::test::run_async;

// Whether a wait on `signal` ends within `limit`.
boost::asio::awaitable<bool> woken_within(WakeSignal& signal, std::chrono::milliseconds limit) {
  auto waiting = with_timeout(limit, signal.wait());
  co_return co_await std::move(waiting);
}

TEST(WakeSignal, StoredPermitsDoNotAddUp) {
  tavrin::core::Runtime runtime(2);
  WakeSignal signal;
  EXPECT_FALSE(run_async(runtime.executor(), woken_within(signal, 20ms)));
  signal.notify();
  signal.notify();
  EXPECT_TRUE(run_async(runtime.executor(), woken_within(signal, 10s)));
  EXPECT_FALSE(run_async(runtime.executor(), woken_within(signal, 20ms)));
}

TEST(WakeSignal, NotifyEndsAPendingWait) {
  tavrin::core::Runtime runtime(2);
  WakeSignal signal;
  auto waited = boost::asio::co_spawn(runtime.executor(), woken_within(signal, std::chrono::milliseconds(60s)),
                                      boost::asio::use_future);
  // Notified until the waiter takes a permit: a permit stored before the wait
  // began ends it just the same.
  while (waited.wait_for(1ms) != std::future_status::ready) signal.notify();
  EXPECT_TRUE(waited.get());
}

}  // namespace

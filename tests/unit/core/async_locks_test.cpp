// AsyncMutex, AsyncRwLock and AsyncSemaphore: order, exclusion, cancellation.
#include "core/async_mutex.hpp"
#include "core/async_rw_lock.hpp"
#include "core/async_semaphore.hpp"
#include "core/runtime.hpp"
#include "core/task_handle.hpp"
#include "core/timeout.hpp"
#include "support/run_async.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using tavrin::core::AsyncMutex;
using tavrin::core::AsyncRwLock;
using tavrin::core::AsyncSemaphore;
using tavrin::core::Locked;
using tavrin::core::RwLocked;
using tavrin::core::with_timeout;

// Holding the lock from outside makes all five coroutines queue before any of them can run.
TEST(AsyncMutex, WaitersAreServedInArrivalOrder) {
  asio::io_context context;
  AsyncMutex mutex;
  std::vector<int> order;
  auto held = mutex.try_lock();
  ASSERT_TRUE(held);
  for (int i = 0; i < 5; ++i)
    asio::co_spawn(
        context,
        [&, i]() -> asio::awaitable<void> {
          auto guard = co_await mutex.lock();
          order.push_back(i);
        },
        asio::detached);
  context.poll();  // every waiter is queued now, in spawn order
  EXPECT_TRUE(order.empty());
  // Releasing hands the lock straight to the first waiter rather than just freeing it.
  held->release();
  // The lock was handed to the first waiter: a newcomer cannot jump the queue.
  EXPECT_FALSE(mutex.try_lock());
  context.run();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(mutex.try_lock());
}

TEST(AsyncMutex, CancelledWaiterLeavesTheQueueWithoutTheLock) {
  asio::io_context context;
  AsyncMutex mutex;
  auto held = mutex.try_lock();
  std::vector<std::string> events;

  asio::co_spawn(
      context,
      [&]() -> asio::awaitable<void> {
        // with_timeout gives an empty guard when the wait expires, so this branch records a
        // time-out.
        auto guard = co_await with_timeout(10ms, mutex.lock());
        events.push_back(guard ? "first locked" : "first timed out");
      },
      asio::detached);
  asio::co_spawn(
      context,
      [&]() -> asio::awaitable<void> {
        auto guard = co_await mutex.lock();
        events.push_back("second locked");
      },
      asio::detached);
  // A task aborted while it waits leaves the queue too.
  auto aborted = tavrin::core::TaskHandle::spawn(context.get_executor(), [&]() -> asio::awaitable<void> {
    auto guard = co_await mutex.lock();
    events.push_back("aborted task locked");
  });
  // Poll lets all three waiters queue before the task is aborted.
  context.poll();
  aborted.abort();
  // The time-out passes while the lock stays held.
  const auto limit = std::chrono::steady_clock::now() + 10s;
  // Runs until the time-out has fired and the aborted task has finished, with a 10 second guard
  // against hanging.
  while ((events.empty() || !aborted.finished()) && std::chrono::steady_clock::now() < limit)
    context.run_one_for(10ms);
  // Neither the aborted task nor the second waiter got the lock while it stayed held.
  EXPECT_EQ(events, (std::vector<std::string>{"first timed out"}));
  EXPECT_TRUE(aborted.finished());

  held->release();
  // restart lets run go again if the context has stopped.
  context.restart();
  context.run();
  // The second waiter gets the lock once it is released, past the timed-out and aborted waiters,
  // and then frees it.
  EXPECT_EQ(events, (std::vector<std::string>{"first timed out", "second locked"}));
  EXPECT_TRUE(mutex.try_lock());
}

TEST(AsyncMutex, ExcludesAcrossRuntimeThreads) {
  // Eight tasks on four runtime threads each make 200 read, yield, write increments while holding
  // the lock.
  tavrin::core::Runtime runtime(4);
  Locked<int> counter(0);
  std::atomic<int> inside{0};
  std::atomic<int> most{0};
  tavrin::test::run_async(runtime.executor(), [&]() -> asio::awaitable<void> {
    std::vector<tavrin::core::TaskHandle> tasks;
    for (int t = 0; t < 8; ++t)
      tasks.push_back(tavrin::core::TaskHandle::spawn(runtime.executor(), [&]() -> asio::awaitable<void> {
        for (int i = 0; i < 200; ++i) {
          auto value = co_await counter.lock();
          // most records the highest number of tasks inside the lock at once; anything above 1
          // means exclusion failed.
          most = std::max(most.load(), ++inside);
          int seen = *value;
          // Yielding between the read and the write lets another task run; only exclusion keeps
          // updates from being lost.
          co_await tavrin::core::sleep_for(0ms);
          *value = seen + 1;
          --inside;
        }
      }));
    while (!std::all_of(tasks.begin(), tasks.end(), [](auto& task) { return task.finished(); }))
      co_await tavrin::core::sleep_for(1ms);
  }());
  EXPECT_EQ(most.load(), 1);
  auto value = counter.try_lock();
  ASSERT_TRUE(value);
  // Every increment survived: 8 tasks times 200 gives 1600.
  EXPECT_EQ(**value, 8 * 200);
}

TEST(AsyncRwLock, ReadersShareAndWritersExclude) {
  AsyncRwLock lock;
  auto reader = lock.try_lock_shared();
  ASSERT_TRUE(reader);
  // This second shared guard is a temporary and is released at the end of the statement.
  EXPECT_TRUE(lock.try_lock_shared());  // a second reader joins
  EXPECT_FALSE(lock.try_lock());        // no writer while a reader holds
  // With the last reader gone, a writer can take the lock.
  reader->release();
  auto writer = lock.try_lock();
  ASSERT_TRUE(writer);
  EXPECT_FALSE(lock.try_lock_shared());
  EXPECT_FALSE(lock.try_lock());
  writer->release();
  EXPECT_TRUE(lock.try_lock());
}

TEST(AsyncRwLock, WaitingWriterHoldsBackLaterReaders) {
  asio::io_context context;
  RwLocked<std::vector<std::string>> log;
  // The writer queues behind this reader, and both readers spawned below queue behind the writer.
  auto first_reader = log.try_lock_shared();
  ASSERT_TRUE(first_reader);
  asio::co_spawn(
      context,
      [&]() -> asio::awaitable<void> {
        auto entries = co_await log.lock();
        entries->push_back("writer");
      },
      asio::detached);
  for (int i = 0; i < 2; ++i)
    asio::co_spawn(
        context,
        [&]() -> asio::awaitable<void> {
          auto entries = co_await log.lock_shared();
          // Readers that queued together hold the lock together.
          EXPECT_FALSE(log.try_lock());
          EXPECT_EQ(*entries, (std::vector<std::string>{"writer"}));
          co_await tavrin::core::sleep_for(1ms);
        },
        asio::detached);
  context.poll();
  // A waiting writer blocks new readers even though only a reader holds the lock now.
  EXPECT_FALSE(log.try_lock_shared());  // the queued writer goes first
  // Dropping the first reader lets the writer in; the two readers enter together after it and see
  // its entry.
  first_reader = std::nullopt;
  context.run();
  EXPECT_TRUE(log.try_lock());
}

TEST(AsyncRwLock, CancelledWriterLetsTheReadersBehindItIn) {
  asio::io_context context;
  AsyncRwLock lock;
  auto reader = lock.try_lock_shared();
  bool writer_timed_out = false;
  bool reader_in = false;
  asio::co_spawn(
      context,
      [&]() -> asio::awaitable<void> {
        // The writer gives up after 10 ms while the first reader still holds.
        writer_timed_out = !co_await with_timeout(10ms, lock.lock());
      },
      asio::detached);
  asio::co_spawn(
      context,
      [&]() -> asio::awaitable<void> {
        // This reader queued behind the writer and gets in once the writer has left the queue.
        auto guard = co_await lock.lock_shared();
        reader_in = true;
      },
      asio::detached);
  context.run();
  EXPECT_TRUE(writer_timed_out);
  EXPECT_TRUE(reader_in);
  // The guard taken by the second reader ended with its coroutine, but the first reader still
  // holds.
  EXPECT_FALSE(lock.try_lock());  // the first reader still holds
}

TEST(AsyncSemaphore, HandsOutItsPermitsInOrder) {
  asio::io_context context;
  AsyncSemaphore permits(2);
  auto a = permits.try_acquire();
  auto b = permits.try_acquire();
  ASSERT_TRUE(a && b);
  EXPECT_FALSE(permits.try_acquire());
  std::vector<int> order;
  std::vector<AsyncSemaphore::Permit> held;
  for (int i = 0; i < 3; ++i)
    asio::co_spawn(
        context,
        [&, i]() -> asio::awaitable<void> {
          // Each permit is kept in held, so a waiter's permit stays taken until held is cleared.
          held.push_back(co_await permits.acquire());
          order.push_back(i);
        },
        asio::detached);
  context.poll();
  a->release();
  b->release();
  context.poll();
  // The two released permits went to waiters 0 and 1, in arrival order; waiter 2 still waits.
  EXPECT_EQ(order, (std::vector<int>{0, 1}));
  // Clearing held returns both permits, and waiter 2 takes one.
  held.clear();
  context.run();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  held.clear();
  // With held cleared again, both permits are back.
  EXPECT_EQ(permits.available(), 2u);
}

TEST(AsyncSemaphore, DestroyingItEndsPendingWaits) {
  asio::io_context context;
  auto permits = std::make_unique<AsyncSemaphore>(1);
  auto held = permits->try_acquire();
  std::string outcome;
  asio::co_spawn(
      context,
      [&]() -> asio::awaitable<void> {
        try {
          co_await permits->acquire();
          outcome = "acquired";
        } catch (const boost::system::system_error& e) {
          // A wait pending when the semaphore is destroyed ends with operation_aborted.
          outcome = e.code() == asio::error::operation_aborted ? "aborted" : e.what();
        }
      },
      asio::detached);
  context.poll();
  permits.reset();
  held->release();  // the permit outlives its semaphore harmlessly
  context.run();
  EXPECT_EQ(outcome, "aborted");
}

}  // namespace

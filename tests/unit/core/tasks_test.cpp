// Runtime, TaskHandle, TaskSet, time-outs and blocking work.
#include "core/run_blocking.hpp"
#include "core/runtime.hpp"
#include "core/task_handle.hpp"
#include "core/task_set.hpp"
#include "core/timeout.hpp"
#include "core/unbounded_queue.hpp"
#include "support/eventually.hpp"
#include "support/run_async.hpp"

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using tavrin::core::Runtime;
using tavrin::core::sleep_for;
using tavrin::core::TaskHandle;
using tavrin::core::TaskSet;
using tavrin::core::with_timeout;
using tavrin::test::run_async;

TEST(Runtime, RunsWorkOnItsThreadsAndStopsCleanly) {
  // Three threads run 200 posted jobs. Each sleeps 100us so the work spreads over more than one
  // thread.
  Runtime runtime(3);
  std::mutex mutex;
  std::set<std::thread::id> threads;
  std::atomic<int> done{0};
  for (int i = 0; i < 200; ++i)
    asio::post(runtime.executor(), [&] {
      std::this_thread::sleep_for(100us);
      std::lock_guard lock(mutex);
      threads.insert(std::this_thread::get_id());
      ++done;
    });
  ASSERT_TRUE(tavrin::test::eventually([&] { return done == 200; }));
  // No job ran on the test thread itself.
  EXPECT_FALSE(threads.contains(std::this_thread::get_id()));
  EXPECT_GT(threads.size(), 1u);
  // A task that never ends does not keep the runtime from stopping.
  auto forever = TaskHandle::spawn(runtime.executor(), []() -> asio::awaitable<void> { co_await sleep_for(1h); });
  // stop() may be called twice. The hour-long task does not hold it up, and afterwards that task
  // is still not finished.
  runtime.stop();
  runtime.stop();
  EXPECT_FALSE(forever.finished());
}

TEST(TaskHandle, AbortStopsTheTaskAtItsNextWait) {
  Runtime runtime(2);
  std::promise<std::string> outcome;
  // The promise is set exactly once on either path. An unexpected error code puts its message into
  // the failure output.
  auto task = TaskHandle::spawn(runtime.executor(), [&]() -> asio::awaitable<void> {
    try {
      co_await sleep_for(1h);
      outcome.set_value("slept");
    } catch (const boost::system::system_error& e) {
      outcome.set_value(e.code() == asio::error::operation_aborted ? "aborted" : e.what());
    }
  });
  EXPECT_FALSE(task.finished());
  // Abort makes the pending sleep throw a system_error with operation_aborted.
  task.abort();
  task.abort();  // twice is harmless
  auto result = outcome.get_future();
  ASSERT_EQ(result.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(result.get(), "aborted");
  // finished() becomes true only after the task has unwound on its own thread, so it is polled.
  EXPECT_TRUE(tavrin::test::eventually([&] { return task.finished(); }));
  task.abort();  // after it finished too
  // A default-constructed handle ignores abort and counts as finished.
  TaskHandle().abort();
  EXPECT_TRUE(TaskHandle().finished());
}

TEST(TaskHandle, AbortIsTerminalEvenIfTheTaskCatchesIt) {
  Runtime runtime(2);
  std::promise<std::string> outcome;
  auto task = TaskHandle::spawn(runtime.executor(), [&]() -> asio::awaitable<void> {
    try {
      co_await sleep_for(1h);
    } catch (const boost::system::system_error&) {
    }
    try {
      // Without a sticky abort this 1ms sleep would complete and the outcome would be "went on".
      co_await sleep_for(1ms);  // the next wait ends at once
      outcome.set_value("went on");
    } catch (const boost::system::system_error&) {
      outcome.set_value("stopped");
    }
  });
  task.abort();
  auto result = outcome.get_future();
  ASSERT_EQ(result.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(result.get(), "stopped");
}

TEST(TaskHandle, EndedWaitsUntilTheTaskHasUnwound) {
  Runtime runtime(2);
  std::atomic<bool> unwound{false};
  auto task = TaskHandle::spawn(runtime.executor(), [&]() -> asio::awaitable<void> {
    struct SetOnExit {
      std::atomic<bool>& flag;
      ~SetOnExit() { flag = true; }
    } on_exit{unwound};
    co_await sleep_for(1h);
  });
  // A waiter that gives up leaves the task alone.
  EXPECT_FALSE(run_async(runtime.executor(), with_timeout(5ms, task.ended())));
  EXPECT_FALSE(task.finished());
  task.abort();
  // After abort, ended() completes once the body has unwound, so the exit flag is already set.
  EXPECT_TRUE(run_async(runtime.executor(), with_timeout(5s, task.ended())));
  EXPECT_TRUE(unwound);
  EXPECT_TRUE(task.finished());
  // At once for a finished task and for an empty handle.
  run_async(runtime.executor(), task.ended());
  run_async(runtime.executor(), TaskHandle().ended());
}

TEST(TaskHandle, DroppedHandleLeavesTheTaskRunning) {
  Runtime runtime(2);
  std::promise<void> ran;
  // The returned handle is a temporary destroyed at the end of this statement, yet the task still
  // runs and sets the promise.
  TaskHandle::spawn(runtime.executor(), [&]() -> asio::awaitable<void> {
    co_await sleep_for(5ms);
    ran.set_value();
  });
  EXPECT_EQ(ran.get_future().wait_for(5s), std::future_status::ready);
}

// What the log hears of a task's end: nothing of an aborted task, whether its
// waits were alone or awaited together (nested too); a group that failed on
// its own and a lone failure are reported.
TEST(TaskHandle, OnlyAFailureThatNoAbortCausedIsLogged) {
  using namespace boost::asio::experimental::awaitable_operators;
  // forever returns a one-hour sleep. fail_soon throws shortly after starting.
  const auto forever = [] { return sleep_for(1h); };
  const auto fail_soon = []() -> asio::awaitable<void> {
    co_await sleep_for(1ms);
    throw std::runtime_error("boom");
  };
  struct Case {
    std::string name;
    std::function<asio::awaitable<void>()> body;
    bool abort;
    std::string logged;
  };
  const std::vector<Case> cases{
      {"a lone wait, aborted", forever, true, ""},
      {"two waits together, aborted", [&]() -> asio::awaitable<void> { co_await (forever() && forever()); }, true,
       ""},
      {"nested groups, aborted",
       [&]() -> asio::awaitable<void> { co_await ((forever() && forever()) && forever()); }, true, ""},
      {"a group that failed", [&]() -> asio::awaitable<void> { co_await (fail_soon() && forever()); }, false,
       "task failed: multiple exceptions"},
      {"a lone failure", fail_soon, false, "task failed: boom"},
  };
  Runtime runtime(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Stderr is captured per case so each case sees only its own log.
    testing::internal::CaptureStderr();
    auto task = TaskHandle::spawn(runtime.executor(), c.body);
    if (c.abort) {
      // The 5ms pause lets the body reach its waits before the abort.
      run_async(runtime.executor(), sleep_for(5ms));
      task.abort();
    }
    // Waiting for the end ensures any log line has been written before the capture is read.
    EXPECT_TRUE(run_async(runtime.executor(), with_timeout(5s, task.ended())));
    const std::string logged = testing::internal::GetCapturedStderr();
    // An empty expectation means nothing at all may appear on stderr.
    if (c.logged.empty()) {
      EXPECT_EQ(logged, "");
    } else {
      EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
    }
  }
}

TEST(TaskSet, ResultsComeInCompletionOrder) {
  Runtime runtime(3);
  // Sleeps of 30, 10 and 20 units: results in the order 10, 20, 30. The unit
  // is wide enough that late wake-ups on a loaded machine do not reorder them.
  constexpr auto unit = 10ms;
  // The tasks sleep 300, 100 and 200 ms. The loop ends when next() gives an empty optional because
  // no tasks remain.
  auto order = run_async(runtime.executor(), [&]() -> asio::awaitable<std::vector<int>> {
    TaskSet<int> tasks(runtime.executor());
    for (int units : {30, 10, 20})
      tasks.spawn([units, unit]() -> asio::awaitable<int> {
        co_await sleep_for(units * unit);
        co_return units;
      });
    std::vector<int> order;
    while (auto result = co_await tasks.next()) order.push_back(*result);
    co_return order;
  }());
  EXPECT_EQ(order, (std::vector<int>{10, 20, 30}));
}

TEST(TaskSet, ResultsFollowTheOrderTheTasksFinishIn) {
  Runtime runtime(3);
  auto order = run_async(runtime.executor(), [&]() -> asio::awaitable<std::vector<int>> {
    TaskSet<int> tasks(runtime.executor());
    // Each gate is a queue that its task blocks on. unique_ptr keeps each queue at a fixed address
    // as the vector grows, since the tasks hold raw pointers.
    std::vector<std::unique_ptr<tavrin::core::UnboundedQueue<int>>> gates;
    for (int i = 0; i < 3; ++i) {
      gates.push_back(std::make_unique<tavrin::core::UnboundedQueue<int>>());
      tasks.spawn([gate = gates.back().get(), i]() -> asio::awaitable<int> {
        co_await gate->pop();
        co_return i;
      });
    }
    std::vector<int> order;
    for (int i : {1, 2, 0}) {
      // Releasing one gate and then awaiting next() makes the test, not timing, choose the order
      // 1, 2, 0.
      gates[i]->push(0);
      order.push_back(*co_await tasks.next());
    }
    // With all three results taken the set is empty, so next() gives nullopt at once.
    EXPECT_EQ(co_await tasks.next(), std::nullopt);
    co_return order;
  }());
  EXPECT_EQ(order, (std::vector<int>{1, 2, 0}));
}

TEST(TaskSet, FailedAndAbortedTasksGiveNoResult) {
  Runtime runtime(2);
  auto results = run_async(runtime.executor(), [&]() -> asio::awaitable<std::vector<int>> {
    TaskSet<int> tasks(runtime.executor());
    tasks.spawn([]() -> asio::awaitable<int> { co_return 1; });
    tasks.spawn([]() -> asio::awaitable<int> {
      co_await sleep_for(1ms);
      throw std::runtime_error("planned failure");
    });
    std::vector<int> results;
    while (auto result = co_await tasks.next()) results.push_back(*result);
    EXPECT_TRUE(tasks.empty());

    tasks.spawn([]() -> asio::awaitable<int> {
      co_await sleep_for(1h);
      co_return 2;
    });
    tasks.abort_all();
    // The outer optional is the limit's, so its presence means next() returned in time. The inner
    // empty optional means the aborted task gave no value.
    auto after_abort = co_await with_timeout(5s, tasks.next());
    EXPECT_TRUE(after_abort.has_value());
    if (after_abort) {
      EXPECT_FALSE(after_abort->has_value());
    }
    co_return results;
  }());
  EXPECT_EQ(results, (std::vector<int>{1}));
}

TEST(WithTimeout, GivesTheValueOrNothing) {
  Runtime runtime(2);
  run_async(runtime.executor(), []() -> asio::awaitable<void> {
    // For a value-returning operation the limit gives optional<T>: the value in time, nullopt on
    // time-out.
    auto quick = co_await with_timeout(5s, []() -> asio::awaitable<int> { co_return 4; }());
    EXPECT_EQ(quick, std::optional<int>(4));
    auto slow = co_await with_timeout(5ms, []() -> asio::awaitable<int> {
      co_await sleep_for(1h);
      co_return 5;
    }());
    EXPECT_EQ(slow, std::nullopt);
    // For a void operation the limit gives a bool instead.
    EXPECT_TRUE(co_await with_timeout(5s, sleep_for(1ms)));
    EXPECT_FALSE(co_await with_timeout(5ms, sleep_for(1h)));
    // An error of the operation itself passes through.
    EXPECT_THROW(co_await with_timeout(5s,
                                       []() -> asio::awaitable<int> {
                                         throw std::runtime_error("refused");
                                         // This unreachable co_return makes the lambda a
                                         // coroutine, so the throw happens when awaited inside the
                                         // limit rather than at the call.
                                         co_return 0;
                                       }()),
                 std::runtime_error);
  }());
}

TEST(WithTimeout, NestedLimitsOnThePlainExecutorOfSeveralThreads) {
  // The operation ends on another runtime thread while its caller, itself
  // under a limit, is still starting the wait for it: the caller must not be
  // resumed before that wait is set up. (ThreadSanitizer shows the fault.)
  Runtime runtime(4);
  run_async(runtime.executor(), []() -> asio::awaitable<void> {
    for (int i = 0; i < 200; ++i) {
      // hop posts itself back to the executor, so with four threads it may resume elsewhere while
      // the outer limit is still setting up. The 200 rounds make that overlap likely.
      auto inner = [](int value) -> asio::awaitable<std::optional<int>> {
        auto hop = [](int v) -> asio::awaitable<int> {
          auto executor = co_await asio::this_coro::executor;
          co_await asio::post(executor, asio::use_awaitable);
          co_return v;
        };
        co_return co_await with_timeout(5s, hop(value));
      };
      auto got = co_await with_timeout(5s, inner(i));
      // got is an optional of an optional. value_or flattens it, so either limit expiring shows as
      // nullopt, which differs from i.
      EXPECT_EQ(got.value_or(std::nullopt), std::optional<int>(i));
    }
  }());
}

TEST(RunBlocking, RunsOffTheRuntimeThreadsAndReturnsTheResult) {
  Runtime runtime(2);
  run_async(runtime.executor(), [&]() -> asio::awaitable<void> {
    const auto caller = std::this_thread::get_id();
    // run_blocking runs the function on the blocking pool, not on the calling runtime thread, and
    // gives back its result.
    auto worker = co_await tavrin::core::run_blocking(runtime.blocking(), [] { return std::this_thread::get_id(); });
    EXPECT_NE(worker, caller);
    bool threw = false;
    try {
      // An exception from the function is rethrown at the co_await with its message intact.
      co_await tavrin::core::run_blocking(runtime.blocking(), [] { throw std::runtime_error("disk full"); });
    } catch (const std::runtime_error& e) {
      threw = std::string(e.what()) == "disk full";
    }
    EXPECT_TRUE(threw);
  }());
}

}  // namespace

// UnboundedQueue, BroadcastChannel and select_ready.
#include "core/broadcast_channel.hpp"
#include "core/runtime.hpp"
#include "core/select_ready.hpp"
#include "core/timeout.hpp"
#include "core/unbounded_queue.hpp"
#include "support/run_async.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using tavrin::core::BroadcastChannel;
using tavrin::core::BroadcastItem;
using tavrin::core::Closed;
using tavrin::core::Lagged;
using tavrin::core::UnboundedQueue;
using tavrin::core::with_timeout;

// Three plain threads push (producer, index) pairs while a coroutine on the runtime pops exactly
// producers * per_producer items. Each producer's indices must arrive in rising order, though
// producers may interleave. `next[p]` holds the index expected next from producer p, so a full run
// ends with 2000 for each of the three.
TEST(UnboundedQueue, TakesItemsFromForeignThreadsInTheirOrder) {
  tavrin::core::Runtime runtime(2);
  UnboundedQueue<std::pair<int, int>> queue(runtime.executor());
  constexpr int producers = 3;
  constexpr int per_producer = 2000;
  std::vector<std::thread> threads;
  for (int p = 0; p < producers; ++p)
    threads.emplace_back([&queue, p] {
      // The pushes come from std::threads outside the runtime, so the queue must hand items across
      // threads.
      for (int i = 0; i < per_producer; ++i) queue.push({p, i});
    });
  auto received = tavrin::test::run_async(runtime.executor(), [&]() -> asio::awaitable<std::vector<int>> {
    std::vector<int> next(producers, 0);
    for (int n = 0; n < producers * per_producer; ++n) {
      auto item = co_await queue.pop();
      // An empty optional means the queue is closed. The loop stops instead of dereferencing it,
      // and the final comparison then shows how many items were missing.
      if (!item) break;
      EXPECT_EQ(item->second, next[item->first]) << "producer " << item->first;
      ++next[item->first];
    }
    co_return next;
  }());
  // The threads must be joined before the vector of std::thread is destroyed, or the destructor
  // calls std::terminate.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(received, std::vector<int>(producers, per_producer));
}

// After close, push returns false, but items queued earlier are still popped in order. One more
// pop then yields nullopt to mark the end.
TEST(UnboundedQueue, CloseRefusesNewItemsAndDrainsTheOld) {
  asio::io_context context;
  // This queue, unlike the first test's, is built without an executor and is used only on this
  // single-threaded io_context.
  UnboundedQueue<std::string> queue;
  EXPECT_TRUE(queue.push("a"));
  EXPECT_TRUE(queue.push("b"));
  queue.close();
  EXPECT_FALSE(queue.push("c"));
  std::vector<std::optional<std::string>> got;
  asio::co_spawn(
      context,
      [&]() -> asio::awaitable<void> {
        for (int i = 0; i < 3; ++i) got.push_back(co_await queue.pop());
      },
      asio::detached);
  // run returns once the coroutine finishes, since it is the only work queued on the context.
  context.run();
  EXPECT_EQ(got, (std::vector<std::optional<std::string>>{"a", "b", std::nullopt}));
}

// A consumer already suspended in pop on an empty queue must resume with nullopt when the queue
// goes away.
TEST(UnboundedQueue, CloseWakesAWaitingConsumer) {
  asio::io_context context;
  // The queue is heap-allocated so it can be destroyed mid-test. The coroutine keeps only the raw
  // pointer q.
  auto queue = std::make_unique<UnboundedQueue<int>>();
  bool ended = false;
  asio::co_spawn(
      context,
      [&, q = queue.get()]() -> asio::awaitable<void> {
        ended = !co_await q->pop();
      },
      asio::detached);
  // poll runs only the handlers that are ready, so the coroutine reaches its pop and suspends
  // before the queue is destroyed. Destroying the queue first would test a pop on an
  // already-closed queue instead.
  context.poll();
  queue.reset();  // destroying the queue closes it
  context.run();
  EXPECT_TRUE(ended);
}

// A pop abandoned by with_timeout must not swallow an item pushed later. After 5 ms on an empty
// queue the first pop gives up, and the 7 pushed afterwards reaches the next pop.
TEST(UnboundedQueue, CancelledPopTakesNothing) {
  asio::io_context context;
  UnboundedQueue<int> queue;
  std::vector<std::optional<int>> got;
  asio::co_spawn(
      context,
      [&]() -> asio::awaitable<void> {
        auto first = co_await with_timeout(5ms, queue.pop());
        // An empty outer result means the timeout fired. -1 records that case, so it stays
        // distinct from the queue's own nullopt.
        got.push_back(first ? *first : std::optional<int>(-1));
        queue.push(7);
        // The 7 is already queued, so this pop should finish at once. The dereference relies on it
        // beating the 1 s limit.
        got.push_back(*co_await with_timeout(1s, queue.pop()));
      },
      asio::detached);
  context.run();
  EXPECT_EQ(got, (std::vector<std::optional<int>>{-1, 7}));
}

// send returns how many subscribers exist at that moment. A receiver sees only messages sent after
// it subscribed, then Closed, so first gets 1, 2, Closed and second gets 2, Closed.
TEST(BroadcastChannel, EveryReceiverGetsEveryMessageSentAfterItSubscribed) {
  asio::io_context context;
  BroadcastChannel<int> channel(8);
  EXPECT_EQ(channel.send(0), 0u);  // nobody listens: dropped
  auto first = channel.subscribe();
  EXPECT_EQ(channel.send(1), 1u);
  auto second = channel.subscribe();
  EXPECT_EQ(channel.send(2), 2u);
  // close comes before any receive, yet the buffered messages still come out ahead of Closed.
  channel.close();
  std::vector<BroadcastItem<int>> a, b;
  asio::co_spawn(
      context,
      [&]() -> asio::awaitable<void> {
        for (int i = 0; i < 3; ++i) a.push_back(co_await first.recv());
        // first is drained completely before second starts, which shows each receiver keeps its
        // own read position.
        for (int i = 0; i < 2; ++i) b.push_back(co_await second.recv());
      },
      asio::detached);
  context.run();
  EXPECT_EQ(a, (std::vector<BroadcastItem<int>>{1, 2, Closed{}}));
  EXPECT_EQ(b, (std::vector<BroadcastItem<int>>{2, Closed{}}));
}

// Capacity 4 and ten unread sends: 10 - 4 = 6 messages (0 to 5) are overwritten. The receiver
// first gets Lagged{6}, then the four still held, 6 to 9.
TEST(BroadcastChannel, SlowReceiverIsToldHowManyMessagesItLost) {
  BroadcastChannel<int> channel(4);
  auto slow = channel.subscribe();
  for (int i = 0; i < 10; ++i) channel.send(i);
  std::vector<BroadcastItem<int>> got;
  while (auto item = slow.try_recv()) got.push_back(*item);
  // It goes on with the oldest message still kept.
  EXPECT_EQ(got, (std::vector<BroadcastItem<int>>{Lagged{6}, 6, 7, 8, 9}));
}

TEST(BroadcastChannel, WaitingReceiverWakesOnSendAndOnLastSenderGone) {
  tavrin::core::Runtime runtime(2);
  // The channel is held in an optional so the sender thread can destroy the original handle with
  // reset.
  std::optional<BroadcastChannel<std::string>> channel(std::in_place, 16);
  auto receiver = channel->subscribe();
  // Once the copy exists, Closed must not arrive when channel.reset() drops the original. It must
  // wait until the copy's moved-to handle is destroyed as well.
  auto copy = *channel;  // a second sender
  std::thread sender([&] {
    // The delay gives the coroutine time to start waiting, so the send is likely to exercise the
    // wake-up path rather than find a receiver that is not yet waiting.
    std::this_thread::sleep_for(5ms);
    copy.send("hello");
    channel.reset();
    // Without the move, copy would live until the test ends. The second recv could then never see
    // Closed, and run_async would never return.
    auto last = std::move(copy);  // the last sender goes at the end of this scope
  });
  auto got = tavrin::test::run_async(runtime.executor(), [&]() -> asio::awaitable<std::vector<BroadcastItem<std::string>>> {
    std::vector<BroadcastItem<std::string>> items;
    items.push_back(co_await receiver.recv());
    items.push_back(co_await receiver.recv());
    co_return items;
  }());
  sender.join();
  EXPECT_EQ(got, (std::vector<BroadcastItem<std::string>>{std::string("hello"), Closed{}}));
}

// select_ready returns the index of a ready source, 0 for the queue and 1 for the receiver,
// without taking anything. If none is ready it waits; if both stay ready, 64 rounds must pick each
// at least once.
TEST(SelectReady, WaitsForASourceAndChoosesFairlyWhenSeveralAreReady) {
  asio::io_context context;
  UnboundedQueue<int> queue;
  BroadcastChannel<int> channel(4);
  auto receiver = channel.subscribe();
  std::vector<std::size_t> first_picks;
  std::set<std::size_t> picks_when_both_ready;
  asio::co_spawn(
      context,
      [&]() -> asio::awaitable<void> {
        // Neither is ready: the choice waits for the first that becomes ready.
        asio::co_spawn(
            co_await asio::this_coro::executor,
            [&]() -> asio::awaitable<void> {
              // The sleep makes the channel ready only after select_ready is already waiting on
              // both sources.
              co_await tavrin::core::sleep_for(5ms);
              channel.send(1);
            },
            asio::detached);
        // Only the channel gets a message, so the pick must be 1.
        first_picks.push_back(co_await tavrin::core::select_ready(queue, receiver));
        // The message is still there after selection, which shows that select_ready did not
        // consume it.
        EXPECT_EQ(co_await receiver.recv(), BroadcastItem<int>(1));
        // Both ready every round: over many rounds both get chosen, and
        // choosing takes nothing.
        for (int round = 0; round < 64; ++round) {
          queue.push(round);
          channel.send(round);
          picks_when_both_ready.insert(co_await tavrin::core::select_ready(queue, receiver));
          // Both sources must still be ready after the pick, whichever one was chosen.
          EXPECT_TRUE(queue.ready());
          EXPECT_TRUE(receiver.ready());
          // Both are drained so that every round starts with exactly one item in each source.
          queue.try_pop();
          receiver.try_recv();
        }
      },
      asio::detached);
  context.run();
  EXPECT_EQ(first_picks, (std::vector<std::size_t>{1}));
  EXPECT_EQ(picks_when_both_ready, (std::set<std::size_t>{0, 1}));
}

}  // namespace

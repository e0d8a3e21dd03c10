// Task abort and the semaphore with real loopback TCP connections.
#include "core/async_semaphore.hpp"
#include "core/runtime.hpp"
#include "core/task_handle.hpp"
#include "core/task_set.hpp"
#include "core/timeout.hpp"
#include "support/eventually.hpp"
#include "support/run_async.hpp"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using namespace std::chrono_literals;
using tavrin::core::AsyncSemaphore;
using tavrin::core::sleep_for;
using tavrin::core::TaskHandle;
using tavrin::core::TaskSet;
using tavrin::core::with_timeout;
using tavrin::test::eventually;
using tavrin::test::run_async;

tcp::endpoint loopback(unsigned short port = 0) { return {asio::ip::make_address_v4("127.0.0.1"), port}; }

TEST(TaskAbort, ClosesTheTasksConnection) {
  // Port 0 lets the acceptor take a free port, which the test then reads back from local_endpoint
  // and hands to the task.
  tavrin::core::Runtime runtime(2);
  tcp::acceptor acceptor(runtime.context(), loopback());
  const auto port = acceptor.local_endpoint().port();

  // The task connects and then waits for data that never comes.
  std::atomic<bool> connected{false};
  // The lambda copies port and captures the rest by reference. connected is atomic because the
  // coroutine sets it on the runtime's executor while the test thread polls it.
  auto task = TaskHandle::spawn(runtime.executor(), [&, port]() -> asio::awaitable<void> {
    tcp::socket socket(co_await asio::this_coro::executor);
    co_await socket.async_connect(loopback(port), asio::use_awaitable);
    connected = true;
    char byte;
    co_await asio::async_read(socket, asio::buffer(&byte, 1), asio::use_awaitable);
  });

  tcp::socket peer(runtime.context());
  // The test thread waits here until the task's connect has been accepted, so peer is the other
  // end of the task's socket.
  run_async(runtime.executor(), acceptor.async_accept(peer, asio::use_awaitable));
  ASSERT_TRUE(eventually([&] { return connected.load(); }));
  // connected only shows that the connect finished. The sleep gives the task time to reach
  // async_read, so the abort lands on a pending read.
  std::this_thread::sleep_for(20ms);  // the task is now parked in its read
  task.abort();
  // Without the abort nothing would ever close the task's end.
  const bool closed = run_async(runtime.executor(), [&]() -> asio::awaitable<bool> {
    char byte;
    boost::system::error_code ec;
    auto read = co_await with_timeout(
        10s, asio::async_read(peer, asio::buffer(&byte, 1), asio::redirect_error(asio::use_awaitable, ec)));
    co_return read.has_value() && ec == asio::error::eof;
  }());
  EXPECT_TRUE(closed) << "the peer did not read end-of-file";
  // Polled, because the task may report finished only after its socket has already been closed.
  EXPECT_TRUE(eventually([&] { return task.finished(); }));
}

TEST(Semaphore, LimitsConcurrentConnections) {
  tavrin::core::Runtime runtime(4);
  tcp::acceptor acceptor(runtime.context(), loopback());
  const auto port = acceptor.local_endpoint().port();
  // open counts connections the listener holds right now, most_open keeps the highest value open
  // reached, and accepted counts every accept.
  std::atomic<int> open{0};
  std::atomic<int> most_open{0};
  std::atomic<int> accepted{0};

  // The listener counts a connection open from accept until it closes it.
  auto listener = TaskHandle::spawn(runtime.executor(), [&]() -> asio::awaitable<void> {
    for (;;) {
      auto socket = co_await acceptor.async_accept(asio::use_awaitable);
      ++accepted;
      int now = ++open;
      int most = most_open;
      // Raises most_open to now only if now is higher. On failure compare_exchange_weak reloads
      // most, so with now 3 and most 2 the loop retries until it stores 3 or sees that another
      // thread stored at least 3.
      while (now > most && !most_open.compare_exchange_weak(most, now)) {
      }
      // Moving the socket into its own task lets the loop accept the next connection at once. The
      // close after 10ms is what gives the client's read its eof.
      TaskHandle::spawn(runtime.executor(), [&, socket = std::move(socket)]() mutable -> asio::awaitable<void> {
        co_await sleep_for(10ms);
        // open drops before the close. A client that sees eof releases its permit, and the next
        // accept then finds the count already lowered, so the peak stays at 2.
        --open;
        socket.close();
        co_return;
      });
    }
  });

  run_async(runtime.executor(), [&]() -> asio::awaitable<void> {
    // With two permits and ten clients, at most two connections are open at once, so most_open
    // should reach exactly 2.
    AsyncSemaphore permits(runtime.executor(), 2);
    TaskSet<bool> clients(runtime.executor());
    for (int i = 0; i < 10; ++i)
      clients.spawn([&, port]() -> asio::awaitable<bool> {
        // The permit is a local of the client coroutine, so it is held across the connect and the
        // read and kept until the lambda ends.
        auto permit = co_await permits.acquire();
        tcp::socket socket(co_await asio::this_coro::executor);
        co_await socket.async_connect(loopback(port), asio::use_awaitable);
        // Hold the permit until the listener has closed its side.
        char byte;
        boost::system::error_code ec;
        co_await asio::async_read(socket, asio::buffer(&byte, 1), asio::redirect_error(asio::use_awaitable, ec));
        co_return ec == asio::error::eof;
      });
    int finished = 0;
    // next() gives an empty result once every client has finished, which ends the loop.
    while (auto ok = co_await clients.next()) {
      EXPECT_TRUE(*ok);
      ++finished;
    }
    EXPECT_EQ(finished, 10);
  }());
  // The listener ends before its acceptor goes with this scope.
  listener.abort();
  run_async(runtime.executor(), listener.ended());
  EXPECT_EQ(accepted.load(), 10);
  EXPECT_EQ(most_open.load(), 2);
}

}  // namespace

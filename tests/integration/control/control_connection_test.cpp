// One control connection whose client sends lines but does not read.
#include "control/control_connection.hpp"
#include "core/runtime.hpp"
#include "core/task_group.hpp"
#include "integration/control/line_client.hpp"
#include "support/eventually.hpp"
#include "support/recording_shell.hpp"

#include <gtest/gtest.h>

#include <atomic>

namespace tavrin::control {
namespace {

using boost::asio::ip::tcp;

TEST(ControlConnection, StopsReadingWhileTheLimitOfRepliesWaitsToBeWritten) {
  core::Runtime runtime(2);
  auto server = std::make_shared<ControlServerState>();
  auto events = std::make_shared<test::RecordingShell>();
  // Far more than the socket buffers hold: the writer stalls on the first.
  const std::string reply(64 * 1024, 'r');
  std::atomic<std::size_t> lines_run = 0;
  std::atomic<std::size_t> most_waiting = 0;
  ControlClient client{
      .greeting = []() -> boost::asio::awaitable<std::vector<std::string>> { co_return std::vector<std::string>{"{}"}; },
      .run_line =
          [&](std::string, std::shared_ptr<ReplyQueue> replies, core::AsyncSemaphore::Permit permit) {
            ++lines_run;
            const std::size_t waiting = replies->size();
            std::size_t seen = most_waiting;
            while (seen < waiting && !most_waiting.compare_exchange_weak(seen, waiting)) {
            }
            replies->push({.text = reply, .permit = std::move(permit)});
          },
  };
  tcp::acceptor acceptor(runtime.executor(), {boost::asio::ip::address_v4::loopback(), 0});
  test::LineClient peer(acceptor.local_endpoint().port(), /*receive_buffer=*/4096);
  tcp::socket socket = acceptor.accept();
  socket.set_option(tcp::socket::send_buffer_size(4096));
  core::TaskGroup connections;
  connections.spawn(runtime.executor(), run_control_connection(server, events, std::move(socket),
                                                               *ControlClientSlot::take(server), client));
  ASSERT_EQ(peer.line(), "{}");

  constexpr std::size_t kLines = 40;
  std::string sent;
  for (std::size_t i = 0; i < kLines; ++i) sent += "{}\n";
  ASSERT_TRUE(peer.send(sent));
  ASSERT_TRUE(test::eventually([&] { return lines_run >= kControlCommandLimit; }, std::chrono::seconds(20)));
  for (std::size_t i = 0; i < kLines; ++i) ASSERT_EQ(peer.line(), reply) << "reply " << i;
  EXPECT_EQ(lines_run, kLines);
  EXPECT_LT(most_waiting, kControlCommandLimit);
  connections.close(std::chrono::seconds(5));
  // The connection's writer ends after it, on its own strand: the runtime
  // must outlive it, or its frame is left waiting on the broadcast.
  EXPECT_TRUE(test::eventually([&] { return server->broadcast.receiver_count() == 0; }));
}

}  // namespace
}  // namespace tavrin::control

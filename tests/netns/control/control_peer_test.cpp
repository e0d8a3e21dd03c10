// The control port serves peers on this machine's own subnets only: a peer
// from elsewhere is closed before a byte is sent.
#include "control/control_connection.hpp"
#include "control/control_listener.hpp"
#include "core/runtime.hpp"
#include "core/task_group.hpp"
#include "support/netns.hpp"
#include "support/recording_shell.hpp"
#include "support/run_async.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace tavrin::control {
namespace {

using test::NetnsPair;

// An address of the second namespace outside the first one's subnet, which
// the first reaches through a host route.
constexpr const char* kOutsideAddress = "192.0.2.7";
// The listener binds this port in the first namespace and every client connects to it.
constexpr std::uint16_t kPort = 9110;

// Connects from `source` and returns what the server sends before it closes
// or goes quiet for a while; "refused" when the connection fails.
std::string first_bytes_from(const char* source) {
  // Binding to `source` with port zero makes the server see that address as the peer. "refused"
  // stays when bind or connect fails. Otherwise reading stops at a newline, at end of stream, on
  // an error, or after 20 s without data. A peer on the subnet gets "{}\n"; a peer closed at once
  // reads end of stream first and returns "".
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  inet_pton(AF_INET, source, &local.sin_addr);
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(kPort);
  inet_pton(AF_INET, NetnsPair::first_address, &server.sin_addr);
  std::string out = "refused";
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
      connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0) {
    out.clear();
    pollfd p{fd, POLLIN, 0};
    char chunk[256];
    ssize_t n = 0;
    while (poll(&p, 1, 20000) > 0 && (n = recv(fd, chunk, sizeof chunk, 0)) > 0) {
      out.append(chunk, static_cast<std::size_t>(n));
      if (out.ends_with('\n')) break;
    }
  }
  close(fd);
  return out;
}

// Moves the accept loop's handle out of the locked slot inside a block, so the lock is released
// before the loop is aborted and awaited.
boost::asio::awaitable<void> end_listener(std::shared_ptr<ControlServerState> server) {
  core::TaskHandle loop;
  {
    auto slot = co_await server->listener.lock();
    loop = std::move(*slot);
  }
  loop.abort();
  co_await loop.ended();
}

TEST(ControlPortNetns, ClosesAPeerFromOutsideTheLocalSubnetsWithoutAByte) {
  std::string why_not;
  auto pair = NetnsPair::create(why_not);
  if (!pair) GTEST_SKIP() << why_not;
  // The outside address sits as a /32 on the second namespace's vb, and the first namespace
  // reaches it through va, so the server can answer a peer outside its subnet.
  const std::string outside = "ip -n " + pair->second() + " addr add " + kOutsideAddress + "/32 dev vb && ip -n " +
                              pair->first() + " route add " + kOutsideAddress + "/32 dev va";
  ASSERT_EQ(std::system(outside.c_str()), 0);

  std::string from_subnet;
  std::string from_outside;
  // Starts at 1 so the check fails if the body never reaches the snapshot.
  std::uint64_t clients_after = 1;
  ASSERT_TRUE(test::run_in_netns(pair->first(), [&] {
    core::Runtime runtime(2);
    auto server = std::make_shared<ControlServerState>();
    auto events = std::make_shared<test::RecordingShell>();
    core::TaskGroup connections;
    // The greeting is the single line "{}" and run_line ignores input, so the greeting is the only
    // thing a served peer can receive.
    ControlClient client{
        .greeting = []() -> boost::asio::awaitable<std::vector<std::string>> { co_return std::vector<std::string>{"{}"}; },
        .run_line = [](std::string, std::shared_ptr<ReplyQueue>, core::AsyncSemaphore::Permit) {},
    };
    // Each accepted socket is served as a task in `connections`, which is later closed to wait for
    // all of them.
    ControlPort port{
        .server = server,
        .events = events,
        .executor = runtime.executor(),
        .serve =
            [&](boost::asio::ip::tcp::socket socket, ControlClientSlot slot) {
              connections.spawn(runtime.executor(),
                                run_control_connection(server, events, std::move(socket), std::move(slot), client));
            },
    };
    test::run_async(runtime.executor(), start_control_listener(port, kPort, true));
    ASSERT_TRUE(control_status_snapshot(*server).listening);
    // Both clients connect from the second namespace while the server keeps running in the first.
    ASSERT_TRUE(test::run_in_netns(pair->second(), [&] {
      from_subnet = first_bytes_from(NetnsPair::second_address);
      from_outside = first_bytes_from(kOutsideAddress);
    }));
    // Waits up to 5 s for both connections to end, so the client count read next must be zero.
    connections.close(std::chrono::seconds(5));
    clients_after = control_status_snapshot(*server).clients;
    // The listener is ended before the runtime that runs it is destroyed.
    test::run_async(runtime.executor(), end_listener(server));
  }));
  EXPECT_EQ(from_subnet, "{}\n");
  EXPECT_EQ(from_outside, "");
  EXPECT_EQ(clients_after, 0u);
}

}  // namespace
}  // namespace tavrin::control

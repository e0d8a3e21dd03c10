/*
 * Tests for connect_by, write_by and read_some_by, each bounded by a deadline and driven to an
 * outcome on a core::Runtime executor through test::run_async. A loopback acceptor plays the peer,
 * and its side is served with blocking calls, either on a plain thread or inline. The outcome
 * nests two layers: a refused connect yields an outcome that holds a failed result, while a read
 * stopped at its deadline yields no outcome at all.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include "core/runtime.hpp"
#include "net/deadline_io.hpp"
#include "support/run_async.hpp"

namespace tavrin::net {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using namespace std::chrono_literals;

const asio::ip::address kLoopback = asio::ip::make_address("127.0.0.1");

// A loopback listener served on a thread of its own.
struct Listener {
  asio::io_context context;
  // Port 0 lets the system pick a free port, which endpoint() reports. The context is never run;
  // accept and read are blocking calls.
  tcp::acceptor acceptor{context, {kLoopback, 0}};
  tcp::endpoint endpoint() const { return acceptor.local_endpoint(); }
};

// A port on which nothing listens: taken, then given back.
tcp::endpoint closed_endpoint() {
  asio::io_context context;
  tcp::acceptor acceptor(context, {kLoopback, 0});
  // The acceptor closes on return, so connects to this port are refused. Two calls may return
  // different ports.
  return acceptor.local_endpoint();
}

TEST(DeadlineIo, AWriteLargerThanTheSocketTakesAtOnceArrivesWhole) {
  core::Runtime runtime(3);
  Listener peer;
  // 4 MiB, more than the socket takes in one write, so write_by must keep writing until every byte
  // has gone.
  std::vector<std::uint8_t> sent(4 * 1024 * 1024);
  // iota wraps through the values 0 to 255, so lost or reordered bytes make the buffers differ.
  std::iota(sent.begin(), sent.end(), std::uint8_t{0});
  std::vector<std::uint8_t> received(sent.size());
  std::thread reader([&] {
    tcp::socket socket(peer.context);
    peer.acceptor.accept(socket);
    // asio::read blocks until the whole buffer is filled, and the join below waits for it before
    // the check.
    asio::read(socket, asio::buffer(received));
  });
  tcp::socket socket(runtime.executor());
  const auto deadline = deadline_in(30s);
  const auto connected = test::run_async(runtime.executor(), connect_by(socket, peer.endpoint(), deadline));
  ASSERT_TRUE(connected && *connected);
  const auto written = test::run_async(runtime.executor(), write_by(socket, asio::buffer(sent), deadline));
  reader.join();
  ASSERT_TRUE(written && *written);
  EXPECT_EQ(received, sent);
}

TEST(DeadlineIo, AConnectOverSeveralPeersTakesTheFirstThatAccepts) {
  core::Runtime runtime(3);
  Listener peer;
  const auto refusing = tcp::resolver::results_type::create(closed_endpoint(), "peer", "refuses");
  std::vector<tcp::endpoint> both{closed_endpoint(), peer.endpoint()};
  // The first endpoint refuses, so connect_by must go on to the second, which accepts.
  const auto in_turn = tcp::resolver::results_type::create(both.begin(), both.end(), "peer", "both");

  tcp::socket socket(runtime.executor());
  const auto connected = test::run_async(runtime.executor(), connect_by(socket, in_turn, deadline_in(30s)));
  ASSERT_TRUE(connected && *connected) << (connected ? connected->error() : "no outcome");
  EXPECT_EQ(socket.remote_endpoint(), peer.endpoint());

  tcp::socket refused(runtime.executor());
  const auto failed = test::run_async(runtime.executor(), connect_by(refused, refusing, deadline_in(30s)));
  ASSERT_TRUE(failed.has_value());
  // With only a refusing endpoint the outcome is present and holds an error, unlike a deadline.
  EXPECT_FALSE(failed->has_value());
}

TEST(DeadlineIo, AReadTakesWhatWaitsAndASilentPeerEndsItAtTheDeadline) {
  core::Runtime runtime(3);
  Listener peer;
  tcp::socket socket(runtime.executor());
  const auto connected = test::run_async(runtime.executor(), connect_by(socket, peer.endpoint(), deadline_in(30s)));
  ASSERT_TRUE(connected && *connected);
  tcp::socket far_end(peer.context);
  // The connect has already finished through the listen queue, so a blocking accept after it
  // returns at once.
  peer.acceptor.accept(far_end);
  asio::write(far_end, asio::buffer("hello", 5));

  std::array<char, 16> buffer{};
  const auto read = test::run_async(runtime.executor(), read_some_by(socket, asio::buffer(buffer), deadline_in(30s)));
  ASSERT_TRUE(read && *read);
  // **read is the byte count, 5 here, and it bounds the string taken from the buffer.
  EXPECT_EQ(std::string(buffer.data(), **read), "hello");

  const auto started = std::chrono::steady_clock::now();
  const auto silent = test::run_async(runtime.executor(), read_some_by(socket, asio::buffer(buffer), deadline_in(100ms)));
  // Nothing more is sent, so the read is ended at its 100 ms deadline with no outcome, and no
  // earlier than that.
  EXPECT_FALSE(silent.has_value());
  EXPECT_GE(std::chrono::steady_clock::now() - started, 100ms);
}

}  // namespace
}  // namespace tavrin::net

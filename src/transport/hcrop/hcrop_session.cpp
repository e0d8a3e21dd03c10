/*
 * Carries one camcorder session's writes, queries and shutdown. Every write goes through
 * hcrop_write_message under the connection lock, and a write that does not end whole drops the
 * connection. hcrop_send_camctl wraps a command with the connection's auth and session id, and
 * hcrop_query_value sends one and waits on the reply channel for the answer naming the same key. A
 * disconnect holds the lifecycle lock while it closes: a log-out if connected, then hcrop_drop.
 */
#include "transport/hcrop/hcrop_session.hpp"

#include <algorithm>
#include <boost/asio.hpp>
#include <chrono>

#include "net/deadline_io.hpp"
#include "transport/hcrop/hcrop_close.hpp"
#include "transport/hcrop/hcrop_drop.hpp"
#include "transport/hcrop/hcrop_message.hpp"
#include "transport/hcrop/hcrop_wait.hpp"

namespace tavrin::transport {
namespace asio = boost::asio;

// A port of 0 is replaced by hcrop_default_port. The telemetry record gets its own shared lock so
// that it can be handed to the telemetry task by itself.
HcropSession::HcropSession(std::string host, std::uint16_t port, std::string user_name,
                           std::string password, HcropTiming timing)
    : host(std::move(host)),
      port(port == 0 ? hcrop_default_port : port),
      user_name(std::move(user_name)),
      password(std::move(password)),
      timing(timing),
      telemetry(std::make_shared<core::Locked<HcropTelemetry>>()) {}

namespace {

// Drops the connection when the write it guards does not end whole, however
// it ends (a failure, the time limit, the caller's cancellation): part of the
// message may be on the wire, and nothing may follow it. Made under the
// connection lock, and gone before it is let go.
class DropUnlessWhole {
 public:
  explicit DropUnlessWhole(std::optional<HcropConnection>& connection) : connection_(connection) {}
  DropUnlessWhole(const DropUnlessWhole&) = delete;
  DropUnlessWhole& operator=(const DropUnlessWhole&) = delete;
  // Runs on every way out of the writing coroutine, including the destruction of its frame on
  // cancellation. Only an explicit written_whole() keeps the connection.
  ~DropUnlessWhole() {
    if (!whole_) shut_connection(connection_);
  }
  void written_whole() { whole_ = true; }

 private:
  std::optional<HcropConnection>& connection_;
  bool whole_ = false;
};

}  // namespace

asio::awaitable<core::Result<void>> hcrop_write_message(std::shared_ptr<HcropSession> session,
                                                        std::string message) {
  auto connection = co_await session->connection.lock();
  if (!connection->has_value()) co_return core::fail("Not connected");
  // Declared after the lock guard, so it is destroyed first and drops the connection while the
  // lock is still held.
  DropUnlessWhole drop(*connection);
  auto& writer = *(*connection)->writer;
  const auto written =
      co_await net::write_by(writer, asio::buffer(message), net::deadline_in(session->timing.write));
  // An empty outer result means the deadline passed, and a failed inner one carries the I/O error.
  // Only both set counts as a whole write.
  if (written && *written) {
    drop.written_whole();
    co_return core::Result<void>();
  }
  co_return core::fail("Lost the camera: " + (written ? written->error() : std::string("timed out")));
}

asio::awaitable<core::Result<void>> hcrop_send_camctl(std::shared_ptr<HcropSession> session,
                                                      std::string command) {
  // The auth and session id are copied under the lock, and the lock is let go before writing,
  // because hcrop_write_message takes the same lock itself.
  std::string auth, session_id;
  {
    auto connection = co_await session->connection.lock();
    if (!connection->has_value()) co_return core::fail("Not connected");
    auth = (*connection)->auth;
    session_id = (*connection)->session_id;
  }
  auto message = hcrop_camctl_message(auth, session_id, command);
  auto written = co_await hcrop_write_message(std::move(session), std::move(message));
  co_return written;
}

asio::awaitable<core::Result<std::string>> hcrop_query_value(std::shared_ptr<HcropSession> session,
                                                             std::string command) {
  const auto key = hcrop_command_key(command);
  // Subscribing before the send means a reply published before the wait starts is still seen.
  auto receiver = session->replies.subscribe();
  auto sent = co_await hcrop_send_camctl(session, std::move(command));
  if (!sent) co_return core::fail(sent.error());
  // Accepts only messages that carry a value for this command's key, so replies about other
  // settings are skipped.
  std::function<bool(std::string_view)> names_key = [&key](std::string_view message) {
    return hcrop_reply_value(message, key).has_value();
  };
  auto reply = co_await hcrop_wait_reply(receiver, std::move(names_key), session->timing.query);
  if (!reply) co_return core::fail(key + ": no answer");
  // The dereference holds because the accepted reply passed this same test.
  co_return hcrop_query_result(key, *hcrop_reply_value(*reply, key));
}

asio::awaitable<std::int32_t> clamp_to_camera_range(std::shared_ptr<HcropSession> session,
                                                    std::string name, std::int32_t value) {
  // Example: with a reported range of 0 to 100, 150 gives 100 and -5 gives 0. A name with no range
  // returns the value unchanged. std::clamp needs minimum ≤ maximum, and parse_hcrop_range refuses
  // any other range.
  auto ranges = co_await session->ranges.lock();
  const auto range = ranges->find(name);
  if (range == ranges->end()) co_return value;
  co_return std::clamp(value, range->second.minimum, range->second.maximum);
}

asio::awaitable<void> hcrop_disconnect(std::shared_ptr<HcropSession> session) {
  // Holding the lifecycle lock through the close makes a disconnect wait for an open under way.
  const auto held = co_await session->lifecycle.lock();
  co_await hcrop_close(session);
}

asio::awaitable<void> hcrop_close(std::shared_ptr<HcropSession> session) {
  bool connected = false;
  {
    auto connection = co_await session->connection.lock();
    connected = connection->has_value();
  }
  // The log-out's result is not checked, so a failed log-out still goes on to the drop. A log-out
  // write that fails has already dropped the connection itself.
  if (connected) {
    std::string logout = "$Connect:=Off";
    co_await hcrop_send_camctl(session, std::move(logout));
  }
  co_await hcrop_drop(std::move(session));
}

}  // namespace tavrin::transport

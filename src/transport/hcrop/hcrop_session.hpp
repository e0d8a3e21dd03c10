// A camcorder session over hcrop, the camcorder's remote protocol (on the
// wire it is named "P2Control", the root element of every message): one TCP
// connection opened by a digest log-in, the reader that cuts it into messages
// for every waiter, the keep-alive, and the UDP telemetry beside it. Shared by
// reference count between the channel engine, the session's own tasks and
// calls in flight.
#pragma once
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/async_mutex.hpp"
#include "core/broadcast_channel.hpp"
#include "core/result.hpp"
#include "core/task_handle.hpp"
#include "transport/hcrop/hcrop_range.hpp"
#include "transport/hcrop/hcrop_telemetry.hpp"
#include "transport/hcrop/hcrop_timing.hpp"

namespace tavrin::transport {

inline constexpr std::uint16_t hcrop_default_port = 49152;
// Messages the reply channel keeps for a receiver that falls behind.
inline constexpr std::size_t hcrop_reply_capacity = 256;

struct HcropConnection {
  std::string auth;        // the log-in's digest answer, empty until computed
  std::string session_id;  // empty until the camera has opened a session
  // The sending side; the reader task holds the same socket for receiving.
  std::shared_ptr<boost::asio::ip::tcp::socket> writer;
};

struct HcropSession {
  // `port` 0 means the camcorder's default port.
  HcropSession(std::string host, std::uint16_t port, std::string user_name, std::string password,
               HcropTiming timing = {});

  const std::string host;
  const std::uint16_t port;
  const std::string user_name;
  const std::string password;
  const HcropTiming timing;
  // Held by an open and by a disconnect for their whole run, so that neither
  // starts while the other is under way.
  core::AsyncMutex lifecycle;
  // Every message the reader cuts from the connection, for every waiter.
  core::BroadcastChannel<std::string> replies{hcrop_reply_capacity};
  std::shared_ptr<core::Locked<HcropTelemetry>> telemetry;
  core::Locked<std::optional<HcropConnection>> connection;
  core::Locked<std::map<std::string, HcropRange, std::less<>>> ranges;
  core::Locked<std::vector<core::TaskHandle>> tasks;
  core::Locked<std::string> model_name;
};

// Connects, logs in, opens the camera session, reads the value ranges and
// starts telemetry and keep-alive. A failed open leaves nothing connected.
boost::asio::awaitable<core::Result<void>> open_hcrop_session(
    std::shared_ptr<HcropSession> session);

// Sends one camera control with the connection's auth and session id.
boost::asio::awaitable<core::Result<void>> hcrop_send_camctl(std::shared_ptr<HcropSession> session,
                                                             std::string command);

// Writes one whole message under the connection lock, within the session's
// write limit. A write that fails, runs out of time or is cancelled may have
// left part of the message on the wire: the connection is dropped then, and
// the session is no longer connected.
boost::asio::awaitable<core::Result<void>> hcrop_write_message(
    std::shared_ptr<HcropSession> session, std::string message);

// Sends a command and returns the value of the reply that names the same
// setting.
boost::asio::awaitable<core::Result<std::string>> hcrop_query_value(
    std::shared_ptr<HcropSession> session, std::string command);

// `value` limited to the range the camera reported for `name`, or unchanged.
boost::asio::awaitable<std::int32_t> clamp_to_camera_range(std::shared_ptr<HcropSession> session,
                                                           std::string name, std::int32_t value);

// Logs out, stops the session's tasks and drops the connection, once an open
// under way has ended. Harmless on a session that is not connected.
boost::asio::awaitable<void> hcrop_disconnect(std::shared_ptr<HcropSession> session);

// Stops the session's tasks and drops the connection without a log-out and
// without waiting for an open or a log-out under way: for a camera that does
// not take the log-out in time.
boost::asio::awaitable<void> hcrop_drop(std::shared_ptr<HcropSession> session);

// Publishes every message cut from the socket until the stream ends.
boost::asio::awaitable<void> hcrop_reader_task(
    std::shared_ptr<boost::asio::ip::tcp::socket> socket,
    core::BroadcastChannel<std::string> replies);

// Sends "$KpAlive:?" every keep-alive interval until a send fails.
boost::asio::awaitable<void> hcrop_keepalive_task(std::shared_ptr<HcropSession> session);

}  // namespace tavrin::transport

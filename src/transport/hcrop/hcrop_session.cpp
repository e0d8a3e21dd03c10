#include "transport/hcrop/hcrop_session.hpp"

#include <algorithm>
#include <boost/asio.hpp>
#include <chrono>

#include "core/timeout.hpp"
#include "transport/hcrop/hcrop_message.hpp"
#include "transport/hcrop/hcrop_wait.hpp"

namespace tavrin::transport {
namespace asio = boost::asio;
using namespace std::chrono_literals;

namespace {

// A camera that stops reading must not hold the connection lock for ever.
constexpr auto write_limit = 3s;
constexpr auto query_limit = 1500ms;

asio::awaitable<core::Result<void>> write_all(asio::ip::tcp::socket& socket,
                                              const std::string& message) {
  auto [error, written] = co_await asio::async_write(socket, asio::buffer(message),
                                                     asio::as_tuple(asio::use_awaitable));
  // Cancelled by the time limit: let with_timeout report the expiry.
  if (error == asio::error::operation_aborted) throw boost::system::system_error(error);
  if (error) co_return core::fail("Lost the camera: " + error.message());
  if (written == 0 && !message.empty()) co_return core::fail("Lost the camera: nothing written");
  co_return core::Result<void>();
}

}  // namespace

HcropSession::HcropSession(std::string host, std::uint16_t port, std::string user_name,
                           std::string password)
    : host(std::move(host)),
      port(port == 0 ? hcrop_default_port : port),
      user_name(std::move(user_name)),
      password(std::move(password)),
      telemetry(std::make_shared<core::Locked<HcropTelemetry>>()) {}

asio::awaitable<core::Result<void>> hcrop_write_message(std::shared_ptr<HcropSession> session,
                                                        std::string message) {
  auto connection = co_await session->connection.lock();
  if (!connection->has_value()) co_return core::fail("Not connected");
  auto writer = (*connection)->writer;
  auto written = co_await core::with_timeout(write_limit, write_all(*writer, message));
  if (!written) co_return core::fail("Lost the camera: timed out");
  co_return *written;
}

asio::awaitable<core::Result<void>> hcrop_send_camctl(std::shared_ptr<HcropSession> session,
                                                      std::string command) {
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
  auto receiver = session->replies.subscribe();
  auto sent = co_await hcrop_send_camctl(session, std::move(command));
  if (!sent) co_return core::fail(sent.error());
  std::function<bool(std::string_view)> names_key = [&key](std::string_view message) {
    return hcrop_reply_value(message, key).has_value();
  };
  auto reply = co_await hcrop_wait_reply(receiver, std::move(names_key), query_limit);
  if (!reply) co_return core::fail(key + ": no answer");
  co_return hcrop_query_result(key, *hcrop_reply_value(*reply, key));
}

asio::awaitable<std::int32_t> clamp_to_camera_range(std::shared_ptr<HcropSession> session,
                                                    std::string name, std::int32_t value) {
  auto ranges = co_await session->ranges.lock();
  const auto range = ranges->find(name);
  if (range == ranges->end()) co_return value;
  co_return std::clamp(value, range->second.minimum, range->second.maximum);
}

asio::awaitable<void> hcrop_disconnect(std::shared_ptr<HcropSession> session) {
  bool connected = false;
  {
    auto connection = co_await session->connection.lock();
    connected = connection->has_value();
  }
  if (connected) {
    std::string logout = "$Connect:=Off";
    co_await hcrop_send_camctl(session, std::move(logout));
  }
  {
    auto tasks = co_await session->tasks.lock();
    for (auto& task : *tasks) task.abort();
    tasks->clear();
  }
  auto connection = co_await session->connection.lock();
  connection->reset();
}

}  // namespace tavrin::transport

#include "net/websocket_client.hpp"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "core/aborted.hpp"
#include "net/deadline_io.hpp"
#include "net/http_url.hpp"
#include "net/tcp_connect.hpp"

namespace tavrin::net {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using asio::ip::tcp;
using boost::system::error_code;

namespace {
// Awaited operations yield their error code in a tuple instead of throwing, so each outcome is
// checked explicitly.
constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);
}  // namespace

struct WebSocketConnection::State {
  explicit State(tcp::socket socket) : stream(beast::tcp_stream(std::move(socket))) {}

  websocket::stream<beast::tcp_stream> stream;
  beast::flat_buffer buffer;
};

WebSocketConnection::WebSocketConnection(std::shared_ptr<State> state) : state_(std::move(state)) {}
WebSocketConnection::~WebSocketConnection() = default;
WebSocketConnection::WebSocketConnection(WebSocketConnection&&) noexcept = default;
WebSocketConnection& WebSocketConnection::operator=(WebSocketConnection&&) noexcept = default;

asio::awaitable<std::expected<WebSocketMessage, WebSocketEnd>> WebSocketConnection::read() {
  auto& stream = state_->stream;
  // Cleared so the new message does not follow the bytes of the last one.
  state_->buffer.clear();
  auto [error, size] = co_await stream.async_read(state_->buffer, kTuple);
  if (error == websocket::error::closed) {
    const auto& reason = stream.reason().reason;
    co_return std::unexpected(WebSocketEnd{true, std::string(reason.data(), reason.size())});
  }
  // The stream ending without a close frame still counts as the peer closing.
  if (error == asio::error::eof || error == http::error::end_of_stream)
    co_return std::unexpected(WebSocketEnd{true, ""});
  if (core::unless_aborted(error)) co_return std::unexpected(WebSocketEnd{false, error.message()});
  co_return WebSocketMessage{stream.got_binary(), beast::buffers_to_string(state_->buffer.data())};
}

asio::awaitable<core::Result<void>> WebSocketConnection::send_text(std::string text) {
  auto& stream = state_->stream;
  stream.text(true);
  auto [error, written] = co_await stream.async_write(asio::buffer(text), kTuple);
  if (core::unless_aborted(error)) co_return core::fail(error.message());
  co_return core::Result<void>();
}

asio::awaitable<std::optional<core::Result<WebSocketConnection>>> open_websocket(
    std::string url, std::chrono::steady_clock::duration limit, WebSocketOptions options) {
  const auto deadline = deadline_in(limit);
  constexpr std::string_view scheme = "ws://";
  std::optional<HttpUrl> address;
  if (url.starts_with(scheme)) address = parse_http_url("http://" + url.substr(scheme.size()));
  if (!address) co_return core::fail("Cannot use the address " + url);

  auto connected = co_await connect_tcp_within(address->host, address->port, limit);
  if (!connected) co_return std::nullopt;
  if (!*connected) co_return core::fail(connected->error());

  // Unwrapped through the optional, the Result and the shared pointer to move the socket into the
  // stream.
  auto state = std::make_shared<WebSocketConnection::State>(std::move(***connected));
  auto& stream = state->stream;
  stream.read_message_max(options.message_limit);
  stream.auto_fragment(false);
  stream.set_option(websocket::stream_base::decorator(
      [](websocket::request_type& request) { request.erase(http::field::user_agent); }));
  // The handshake gets what remains of the deadline fixed before connecting; expiry makes it fail
  // with beast::error::timeout, which is reported as nothing.
  stream.next_layer().expires_at(deadline);
  auto [error] = co_await stream.async_handshake(address->host_header, address->target, kTuple);
  if (error == beast::error::timeout) co_return std::nullopt;
  if (core::unless_aborted(error)) co_return core::fail(error.message());
  // Cleared so later reads and writes are not cut off by the handshake's deadline.
  stream.next_layer().expires_never();
  co_return WebSocketConnection(std::move(state));
}

}  // namespace tavrin::net

// The program's WebSocket client: plain ws:// connections, no subprotocol and
// no extra headers asked for. Pings are answered while a read waits; messages
// larger than the limit end the connection.
#pragma once
#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "core/result.hpp"

namespace tavrin::net {

struct WebSocketOptions {
  std::size_t message_limit = 1024 * 1024;  // bytes of one message
};

struct WebSocketMessage {
  bool binary = false;  // a binary message, else a text one (valid UTF-8)
  std::string payload;
};

// Why a connection stopped delivering messages.
struct WebSocketEnd {
  // The peer closed it: with a close frame (`text` its reason, empty when it
  // gave none) or by ending the stream (`text` empty). Otherwise it failed, and
  // `text` is the error's plain-English text.
  bool closed = false;
  std::string text;
};

class WebSocketConnection {
 public:
  struct State;
  explicit WebSocketConnection(std::shared_ptr<State> state);
  ~WebSocketConnection();
  WebSocketConnection(WebSocketConnection&&) noexcept;
  WebSocketConnection& operator=(WebSocketConnection&&) noexcept;

  // The next whole text or binary message.
  boost::asio::awaitable<std::expected<WebSocketMessage, WebSocketEnd>> read();

  // Sends `text` as one text message and waits until it is written out.
  boost::asio::awaitable<core::Result<void>> send_text(std::string text);

 private:
  std::shared_ptr<State> state_;
};

// Opens a connection to `url` ("ws://host:port[/path]"): name look-up, TCP
// connection and opening handshake together within `limit`. Nothing when the
// limit passed first; the failure's text when the address cannot be used or
// the opening fails.
boost::asio::awaitable<std::optional<core::Result<WebSocketConnection>>> open_websocket(
    std::string url, std::chrono::steady_clock::duration limit, WebSocketOptions options = {});

}  // namespace tavrin::net

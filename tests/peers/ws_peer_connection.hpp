// One WebSocket connection of a stand-in server. Every member is used on the
// server's own thread.
#pragma once
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/websocket.hpp>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tavrin::test {

class WsPeerConnection : public std::enable_shared_from_this<WsPeerConnection> {
 public:
  explicit WsPeerConnection(boost::asio::ip::tcp::socket socket) : ws(std::move(socket)) {}
  virtual ~WsPeerConnection() = default;

  boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws;
  // How send() writes a message when not told.
  bool binary_default = false;

  // Queues one message; a single writer sends the queue in order, each as
  // text or binary as queued. A failed write drops what is left.
  void send(std::string bytes, std::optional<bool> binary = std::nullopt);
  // Ends the connection with a close frame carrying `reason` (none when it is
  // empty) once the queue is sent, or, with `abrupt`, at once by ending the
  // stream without one.
  void close(std::string reason, bool abrupt = false);
  // Hands each message (its bytes, and whether it was binary) to `received`
  // until the connection ends.
  boost::asio::awaitable<void> read_messages(std::function<void(std::string, bool)> received);

 private:
  struct Outgoing {
    std::string bytes;  // a message, or the close frame's reason
    bool binary = false;
    bool close = false;
  };
  void queue(Outgoing outgoing);

  std::deque<Outgoing> outbox_;
  bool writing_ = false;
};

}  // namespace tavrin::test

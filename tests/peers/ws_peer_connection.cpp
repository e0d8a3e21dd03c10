#include "peers/ws_peer_connection.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>

namespace tavrin::test {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);

}  // namespace

void WsPeerConnection::send(std::string bytes, std::optional<bool> binary) {
  queue({std::move(bytes), binary.value_or(binary_default), false});
}

void WsPeerConnection::close(std::string reason, bool abrupt) {
  if (!abrupt) return queue({std::move(reason), false, true});
  boost::system::error_code ignored;
  ws.next_layer().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  ws.next_layer().close(ignored);
}

void WsPeerConnection::queue(Outgoing outgoing) {
  outbox_.push_back(std::move(outgoing));
  if (writing_) return;
  writing_ = true;
  // writing_ keeps one drain alive at a time, as the stream allows only one outstanding write. The
  // drain holds a shared_ptr to the connection, so the connection must be owned by one.
  auto drain = [self = shared_from_this()]() -> asio::awaitable<void> {
    while (!self->outbox_.empty()) {
      Outgoing next = std::move(self->outbox_.front());
      self->outbox_.pop_front();
      if (next.close) {
        websocket::close_reason why(websocket::close_code::normal, next.bytes);
        // An empty reason sends a close frame with no code and no reason.
        if (next.bytes.empty()) why = websocket::close_reason();
        co_await self->ws.async_close(why, kTuple);
        self->outbox_.clear();  // nothing goes out after the close frame
        break;
      }
      self->ws.binary(next.binary);
      auto [error, size] = co_await self->ws.async_write(asio::buffer(next.bytes), kTuple);
      if (error) self->outbox_.clear();
    }
    self->writing_ = false;
  };
  asio::co_spawn(ws.get_executor(), std::move(drain), asio::detached);
}

asio::awaitable<void> WsPeerConnection::read_messages(std::function<void(std::string, bool)> received) {
  beast::flat_buffer incoming;
  for (;;) {
    // async_read appends to the buffer, so it is emptied before each message.
    incoming.clear();
    auto [error, size] = co_await ws.async_read(incoming, kTuple);
    if (error) co_return;
    received(beast::buffers_to_string(incoming.data()), ws.got_binary());
  }
}

}  // namespace tavrin::test

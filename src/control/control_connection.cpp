/*
 * Runs one control-port client as two coroutines. The reader frames incoming bytes into lines and
 * hands each non-blank line to run_line under a semaphore permit; a spawned writer drains the
 * client's reply queue and the broadcast subscription onto the socket. The two share the socket
 * and the reply queue through shared pointers. Each reply carries its permit and gives it back
 * once written or dropped, which is what throttles reading; both coroutines clean up in
 * destructors, so cancellation ends them the same way.
 */
#include "control/control_connection.hpp"

#include "control/control_line_framer.hpp"
#include "core/select_ready.hpp"
#include "core/task_handle.hpp"
#include "core/unicode.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <array>
#include <variant>

namespace tavrin::control {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

constexpr std::size_t kReadBuffer = 8192;

void queue_all(ReplyQueue& replies, std::vector<std::string> texts) {
  for (auto& text : texts) replies.push({.text = std::move(text), .permit = {}});
}

asio::awaitable<bool> write_line(tcp::socket& socket, const std::string& text) {
  // The text and the line feed go out as one gathered write, without joining them into a new
  // string; success needs every byte written.
  const std::array<asio::const_buffer, 2> line{asio::buffer(text), asio::buffer("\n", 1)};
  auto [error, written] = co_await asio::async_write(socket, line, asio::as_tuple(asio::use_awaitable));
  co_return !error && written == text.size() + 1;
}

}  // namespace

asio::awaitable<void> run_control_connection(std::shared_ptr<ControlServerState> server,
                                             std::shared_ptr<core::EventSink> events, tcp::socket socket,
                                             ControlClientSlot slot, ControlClient client) {
  // However the connection ends, also by cancellation: the writer stops, the
  // client is counted out and the status published.
  struct Ending {
    // These references stay valid because server and events are parameters of this coroutine and
    // are held for its whole life.
    ControlServerState& server;
    core::EventSink& events;
    ControlClientSlot slot;
    core::TaskHandle writer;
    // The writer is stopped before the slot is released and the status emitted, so the status
    // published at the end already counts this client out.
    ~Ending() {
      writer.abort();
      slot.release();
      emit_control_status(server, events);
    }
  } ending{*server, *events, std::move(slot), {}};
  emit_control_status(*server, *events);

  auto stream = std::make_shared<tcp::socket>(std::move(socket));
  auto replies = std::make_shared<ReplyQueue>();
  // Subscribed before the greeting is built, so nothing published meanwhile
  // is missed.
  auto pushes = server->broadcast.subscribe();
  // The greeting's texts are queued with empty permits before the writer starts, so they come
  // before every reply in the queue.
  queue_all(*replies, co_await client.greeting());
  auto executor = co_await asio::this_coro::executor;
  ending.writer = core::TaskHandle::spawn(executor, run_control_writer(stream, replies, std::move(pushes), client.greeting));

  core::AsyncSemaphore running(kControlCommandLimit);
  ControlLineFramer framer;
  std::array<char, kReadBuffer> buffer;
  for (;;) {
    auto [error, count] = co_await stream->async_read_some(asio::buffer(buffer), asio::as_tuple(asio::use_awaitable));
    std::vector<std::string> lines = framer.push({buffer.data(), count});
    // At the end of the stream, a last line without a line feed is still run.
    if (error == asio::error::eof)
      if (auto last = framer.finish()) lines.push_back(std::move(*last));
    for (auto& line : lines) {
      if (core::is_blank(line)) continue;
      // While 32 permits are held this waits, and no further reading happens until a reply has
      // been written.
      auto permit = co_await running.acquire();
      client.run_line(std::move(line), replies, std::move(permit));
    }
    // Lines already returned by this read are run before the loop ends on an error, end of stream
    // or a framer fault.
    if (error || framer.fault()) break;
  }
}

asio::awaitable<void> run_control_writer(std::shared_ptr<tcp::socket> socket, std::shared_ptr<ReplyQueue> replies,
                                         core::BroadcastChannel<std::string>::Receiver pushes,
                                         std::function<asio::awaitable<std::vector<std::string>>()> greeting) {
  struct Ending {
    tcp::socket& socket;
    ReplyQueue& replies;
    ~Ending() {
      // Replies left unwritten give their permits back, so reading goes on.
      replies.close();
      while (replies.try_pop()) {
      }
      boost::system::error_code ignored;
      // Only the sending direction is shut, and its error is ignored because the connection is
      // ending anyway.
      socket.shutdown(tcp::socket::shutdown_send, ignored);
    }
  } ending{*socket, *replies};

  for (;;) {
    // Index 0 means a reply is ready; any other index means the broadcast is.
    const std::size_t source = co_await core::select_ready(*replies, pushes);
    if (source == 0) {
      // The reply keeps its permit until it is written.
      auto reply = co_await replies->pop();
      // A null pop means the queue has been closed.
      if (!reply || !co_await write_line(*socket, reply->text)) co_return;
      continue;
    }
    auto item = co_await pushes.recv();
    if (auto* text = std::get_if<std::string>(&item)) {
      if (!co_await write_line(*socket, *text)) co_return;
    } else if (std::holds_alternative<core::Lagged>(item)) {
      // What was lost is not replayed: the client gets the whole picture again.
      queue_all(*replies, co_await greeting());
    } else {
      // Any other alternative means the broadcast has closed, which ends the writer.
      co_return;
    }
  }
}

}  // namespace tavrin::control

/*
 * Runs a scripted HTTP/1.1 server on one io_context and a private thread. The acceptor coroutine
 * starts one detached serve coroutine per connection. Each serve reads a single request, records
 * it under the mutex, and asks the handler for a reply. It then writes the timed pieces and closes
 * the socket or parks it in `held`; a websocket reply instead passes the socket and the bytes
 * already read to serve_websocket. The destructor stops the context and joins the thread before it
 * releases the held sockets.
 */
#include "peers/http_peer.hpp"

#include "net/http_status.hpp"
#include "peers/ws_peer_connection.hpp"

#include <boost/asio.hpp>

#include <list>
#include <mutex>
#include <thread>

namespace tavrin::test {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

// Compares header names ASCII case-insensitively, so "Content-Length" matches "content-length".
bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Strips only spaces and tabs; parse_head has already cut each line at "\r\n".
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The method is the text before the first space and the target lies between the first and last
// spaces, so "GET /a b HTTP/1.1" gives target "/a b". With one space or none, the target stays
// empty. Header lines without a colon are dropped.
HttpPeerRequest parse_head(std::string_view head) {
  HttpPeerRequest request;
  std::size_t line_end = head.find("\r\n");
  std::string_view line = head.substr(0, line_end);
  std::size_t first = line.find(' ');
  std::size_t second = line.rfind(' ');
  request.method = std::string(line.substr(0, first));
  if (first != std::string_view::npos && second > first) {
    request.target = std::string(line.substr(first + 1, second - first - 1));
  }
  std::size_t at = line_end + 2;
  while (at < head.size()) {
    std::size_t end = head.find("\r\n", at);
    // Stops at the blank line that ends the head, or at a line with no terminator.
    if (end == std::string_view::npos || end == at) break;
    std::string_view field = head.substr(at, end - at);
    std::size_t colon = field.find(':');
    if (colon != std::string_view::npos) {
      request.headers.emplace_back(std::string(field.substr(0, colon)), std::string(trim(field.substr(colon + 1))));
    }
    at = end + 2;
  }
  return request;
}

}  // namespace

// A linear scan in which the first match wins; later duplicates are never returned.
std::string HttpPeerRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (same_name(key, name)) return value;
  }
  return {};
}

HttpPeerReply HttpPeerReply::bytes(std::string raw) {
  HttpPeerReply reply;
  // One undelayed piece, and hold stays false, so serve closes the connection right after writing.
  reply.pieces.push_back({std::chrono::milliseconds(0), std::move(raw)});
  return reply;
}

HttpPeerReply HttpPeerReply::silence() {
  HttpPeerReply reply;
  reply.hold = true;
  return reply;
}

std::string http_head(unsigned status, std::string_view reason,
                      const std::vector<std::pair<std::string, std::string>>& headers) {
  std::string out = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
  for (const auto& [name, value] : headers) out += name + ": " + value + "\r\n";
  out += "\r\n";
  return out;
}

std::string http_response(unsigned status, std::string_view reason, std::string_view body,
                          const std::vector<std::pair<std::string, std::string>>& headers) {
  // Works on a copy so the caller's headers stay unchanged; Content-Length goes last.
  auto all = headers;
  all.emplace_back("Content-Length", std::to_string(body.size()));
  return http_head(status, reason, all) + std::string(body);
}

HttpPeerReply play(const CannedAnswer& answer, std::vector<std::pair<std::string, std::string>> headers) {
  auto reason = net::standard_reason_phrase(answer.status);
  // Silent is checked before close, so silent wins when both are set.
  if (answer.silent) return HttpPeerReply::silence();
  if (answer.close) return HttpPeerReply::bytes("");
  HttpPeerReply reply;
  if (answer.stall_body || answer.short_body) {
    // Announces 10 bytes more than are sent; body "abc" claims 13. A stalled body then holds the
    // connection, and a short body closes it.
    headers.emplace_back("Content-Length", std::to_string(answer.body.size() + 10));
    reply.pieces.push_back({answer.delay, http_head(answer.status, reason, headers) + answer.body});
    reply.hold = answer.stall_body;
  } else if (answer.no_length) {
    reply.pieces.push_back({answer.delay, http_head(answer.status, reason, headers) + answer.body});
  } else {
    reply.pieces.push_back({answer.delay, http_response(answer.status, reason, answer.body, headers)});
  }
  return reply;
}

struct HttpPeer::Impl {
  Impl(Handler h, std::string_view address, std::uint16_t port, SocketHandler s)
      : handler(std::move(h)), sockets(std::move(s)), acceptor(io, tcp::endpoint(asio::ip::make_address(address), port)) {}

  asio::awaitable<void> accept_loop() {
    for (;;) {
      auto socket = co_await acceptor.async_accept(asio::use_awaitable);
      asio::co_spawn(io, serve(std::move(socket)), asio::detached);
    }
  }

  asio::awaitable<void> serve(tcp::socket socket) {
    std::string buffer;
    // The returned count includes the delimiter, so head_end indexes the first body byte. The
    // buffer is capped at 1 MiB and may already hold part of the body.
    std::size_t head_end =
        co_await asio::async_read_until(socket, asio::dynamic_buffer(buffer, 1 << 20), "\r\n\r\n", asio::use_awaitable);
    HttpPeerRequest request = parse_head(std::string_view(buffer).substr(0, head_end));
    std::size_t length = 0;
    if (auto text = request.header("content-length"); !text.empty()) length = std::stoul(text);
    // Reads only the body bytes not yet buffered: with a length of 100 and 40 bytes already in, it
    // reads exactly 60 more.
    if (buffer.size() - head_end < length) {
      co_await asio::async_read(socket, asio::dynamic_buffer(buffer), asio::transfer_exactly(length - (buffer.size() - head_end)),
                                asio::use_awaitable);
    }
    // Bytes past the announced length are discarded; a connection serves one request only.
    request.body = buffer.substr(head_end, length);
    request.arrived = std::chrono::steady_clock::now();
    std::size_t number = 0;
    {
      std::lock_guard lock(mutex);
      // Keeps this request's index so the answered stamp reaches it even after other connections
      // record more.
      number = recorded.size();
      recorded.push_back(request);
    }
    // The handler runs on the peer's thread, outside the lock.
    HttpPeerReply reply = handler(request);
    if (reply.websocket) co_return co_await serve_websocket(std::move(socket), buffer);
    for (const auto& piece : reply.pieces) {
      if (piece.delay.count() > 0) {
        asio::steady_timer timer(io, piece.delay);
        co_await timer.async_wait(asio::use_awaitable);
      }
      // The stamp is taken just before the last fixed piece is written; pieces from `more` never
      // move it, and no pieces means no stamp.
      if (&piece == &reply.pieces.back()) {
        std::lock_guard lock(mutex);
        recorded[number].answered = std::chrono::steady_clock::now();
      }
      co_await asio::async_write(socket, asio::buffer(piece.bytes), asio::use_awaitable);
    }
    while (reply.more) {
      auto piece = reply.more();
      if (!piece) break;
      if (piece->delay.count() > 0) {
        asio::steady_timer timer(io, piece->delay);
        co_await timer.async_wait(asio::use_awaitable);
      }
      co_await asio::async_write(socket, asio::buffer(piece->bytes), asio::use_awaitable);
    }
    // A held socket is never read again; the client sees silence until the peer is destroyed.
    if (reply.hold) {
      held.push_back(std::move(socket));
    } else {
      boost::system::error_code ignored;
      // The send side is shut down before closing, so the client sees end of stream after the last
      // bytes.
      socket.shutdown(tcp::socket::shutdown_send, ignored);
      socket.close(ignored);
    }
  }

  asio::awaitable<void> serve_websocket(tcp::socket socket, const std::string& upgrade) {
    auto connection = std::make_shared<WsPeerConnection>(std::move(socket));
    // The bytes read so far are fed to the handshake, since they already hold the upgrade request.
    auto [error] = co_await connection->ws.async_accept(asio::buffer(upgrade), asio::as_tuple(asio::use_awaitable));
    if (error) co_return;
    if (sockets) sockets(connection);
    // Messages are discarded; the coroutine returns when the connection ends.
    co_await connection->read_messages([](std::string, bool) {});
  }

  Handler handler;
  SocketHandler sockets;
  asio::io_context io;
  tcp::acceptor acceptor;
  std::list<tcp::socket> held;  // touched on the peer's thread only
  mutable std::mutex mutex;
  std::vector<HttpPeerRequest> recorded;
  std::thread thread;
};

HttpPeer::HttpPeer(Handler handler, std::string_view address, std::uint16_t port, SocketHandler sockets)
    : impl_(std::make_unique<Impl>(std::move(handler), address, port, std::move(sockets))) {
  // The accept loop always has a pending accept, so run() returns only when the destructor calls
  // stop().
  asio::co_spawn(impl_->io, impl_->accept_loop(), asio::detached);
  impl_->thread = std::thread([impl = impl_.get()] { impl->io.run(); });
}

HttpPeer::~HttpPeer() {
  impl_->io.stop();
  impl_->thread.join();
  // Safe to touch from here only because the thread has been joined.
  impl_->held.clear();
}

// Asks the bound socket, so a requested port of 0 reports the port actually chosen.
std::uint16_t HttpPeer::port() const { return impl_->acceptor.local_endpoint().port(); }

std::string HttpPeer::origin() const {
  auto address = impl_->acceptor.local_endpoint().address();
  std::string host = address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
  return "http://" + host + ":" + std::to_string(port());
}

std::vector<HttpPeerRequest> HttpPeer::requests() const {
  std::lock_guard lock(impl_->mutex);
  // Returns a copy taken under the lock, a snapshot of the requests so far.
  return impl_->recorded;
}

}  // namespace tavrin::test

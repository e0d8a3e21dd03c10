// A scripted HTTP/1.1 server on loopback for the HTTP-based stand-ins. It
// records every request as it arrived and answers with the exact bytes a
// handler gives, in timed pieces, then closes the connection or holds it open
// in silence; or it takes the request as a WebSocket upgrade and hands the
// connection to the stand-in.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrin::test {

struct HttpPeerRequest {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;  // in the order sent
  std::string body;
  std::chrono::steady_clock::time_point arrived;  // when the whole request was in
  // When the last piece of the reply began to be written; none before that,
  // and never for a silent reply.
  std::optional<std::chrono::steady_clock::time_point> answered;

  // The value of the first header of that name (letter case ignored), or "".
  std::string header(std::string_view name) const;
};

struct HttpPeerReply {
  struct Piece {
    std::chrono::milliseconds delay{0};  // waited before the bytes are written
    std::string bytes;
  };
  std::vector<Piece> pieces;
  // Further pieces made on demand after `pieces`, until it gives none; so a
  // long body is never held whole.
  std::function<std::optional<Piece>()> more;
  bool hold = false;  // after the last piece keep the connection open, silent, until the peer ends
  // Accept the request as a WebSocket upgrade instead (pieces and hold unused)
  // and hand the connection to the peer's socket handler.
  bool websocket = false;

  // The bytes at once, then the connection closes.
  static HttpPeerReply bytes(std::string raw);
  // Nothing at all: the request is read and never answered.
  static HttpPeerReply silence();
};

// One answer of a stand-in device, and what can go wrong with it.
struct CannedAnswer {
  std::string body;
  unsigned status = 200;
  std::chrono::milliseconds delay{0};  // before the response head
  bool stall_body = false;             // send the head and part of the body, then nothing
  bool silent = false;                 // read the request, never answer
  bool close = false;                  // read the request, end the connection without an answer
  bool no_length = false;              // no Content-Length: the body ends when the connection does
  bool short_body = false;             // announce more body than is sent, then end the connection
};

// The reply that plays a canned answer, with the given headers, the status's
// standard phrase and Content-Length.
HttpPeerReply play(const CannedAnswer& answer, std::vector<std::pair<std::string, std::string>> headers);

// A complete response: status line, the given headers, Content-Length, body.
std::string http_response(unsigned status, std::string_view reason, std::string_view body,
                          const std::vector<std::pair<std::string, std::string>>& headers = {});

// Only the head of a response: status line, the headers, the blank line.
std::string http_head(unsigned status, std::string_view reason,
                      const std::vector<std::pair<std::string, std::string>>& headers);

class WsPeerConnection;

class HttpPeer {
 public:
  using Handler = std::function<HttpPeerReply(const HttpPeerRequest&)>;
  // Given each accepted WebSocket connection, on the peer's thread; the peer
  // reads (and drops) its messages until it ends.
  using SocketHandler = std::function<void(std::shared_ptr<WsPeerConnection>)>;

  // Listens on the address ("127.0.0.1" or "::1", or one in a test's own
  // network namespace) at `port`, or at a free port when it is 0.
  explicit HttpPeer(Handler handler, std::string_view address = "127.0.0.1", std::uint16_t port = 0,
                    SocketHandler sockets = {});
  ~HttpPeer();
  HttpPeer(const HttpPeer&) = delete;
  HttpPeer& operator=(const HttpPeer&) = delete;

  std::uint16_t port() const;
  // "http://127.0.0.1:<port>" (IPv6 in brackets).
  std::string origin() const;
  std::vector<HttpPeerRequest> requests() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tavrin::test

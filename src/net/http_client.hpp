// The program's HTTP/1.1 client: plain HTTP, one connection per request,
// redirects never followed (a 3xx answer is returned like any other).
//
// Every wait is bounded when the caller asks for it: the client's connect
// bound covers the name lookup and the TCP connect, a request's `timeout` the
// whole exchange, its `head_timeout` the time until the response head is in,
// and each read of a streamed body may carry its own idle bound. Bodies read
// whole are limited in size.
//
// Build an HttpRequest before the co_await that sends it: GCC 12 miscompiles a
// braced initializer inside a co_await expression.
#pragma once
#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::net {

using Duration = std::chrono::steady_clock::duration;

enum class HttpMethod { Get, Post, Put, Delete };

struct HttpHeader {
  std::string name;
  std::string value;
};
using HttpHeaders = std::vector<HttpHeader>;

// The value of the first header of that name (letter case ignored), if any.
std::optional<std::string_view> find_header(const HttpHeaders& headers, std::string_view name);

struct HttpRequest {
  HttpMethod method = HttpMethod::Get;
  std::string url;      // "http://host[:port][/path][?query]"
  HttpHeaders headers;  // sent besides Host, Connection and Content-Length
  std::string body;
  // Unset: the client's own timeout (if any). Counted from the start of the
  // request to the end of the body.
  std::optional<Duration> timeout;
  // Counted from the start of the request until the response head is in.
  std::optional<Duration> head_timeout;
};

struct HttpResponseHead {
  unsigned status = 0;
  std::string reason;  // the phrase as the server sent it
  HttpHeaders headers;

  bool success() const { return status >= 200 && status <= 299; }
  // The announced body length, when the server gave one.
  std::optional<std::uint64_t> content_length() const;
};

struct HttpResponse : HttpResponseHead {
  std::string body;  // the bytes as they came

  // The body as UTF-8, each invalid sequence replaced by U+FFFD.
  std::string text() const;
};

// Where a request failed: before its response head was in, or while its body
// was read.
enum class HttpStage { Request, Body };

struct HttpError {
  HttpStage stage = HttpStage::Request;
  bool timed_out = false;  // one of the time bounds ran out
  std::string message;     // plain English, names the peer
};

template <typename T>
using HttpResult = std::expected<T, HttpError>;

// The body of an answer whose head is in, read piece by piece. Dropping it
// closes the connection.
class HttpBodyStream {
 public:
  struct State;
  explicit HttpBodyStream(std::shared_ptr<State> state);
  ~HttpBodyStream();
  HttpBodyStream(HttpBodyStream&&) noexcept;
  HttpBodyStream& operator=(HttpBodyStream&&) noexcept;

  const HttpResponseHead& head() const;

  // The next piece of the body as it arrives; an empty piece once the body has
  // ended. `idle` bounds this one wait, within the request's own timeout.
  boost::asio::awaitable<HttpResult<std::string>> read_some(std::optional<Duration> idle = std::nullopt);

  // The rest of the body, refused when it grows past the client's body limit.
  boost::asio::awaitable<HttpResult<std::string>> read_all();

 private:
  std::shared_ptr<State> state_;
};

struct HttpClientOptions {
  std::optional<Duration> connect_timeout;  // name lookup and TCP connect
  std::optional<Duration> timeout;          // default whole-request bound
  std::size_t body_limit = 16 * 1024 * 1024;
};

// A request, or a read of its body, that the caller's own cancellation cut
// off throws operation_aborted rather than giving a failure.
class HttpClient {
 public:
  explicit HttpClient(HttpClientOptions options = {});

  // The whole answer, body included.
  boost::asio::awaitable<HttpResult<HttpResponse>> fetch(HttpRequest request) const;

  // The answer's head; its body is read through the stream.
  boost::asio::awaitable<HttpResult<HttpBodyStream>> open(HttpRequest request) const;

 private:
  HttpClientOptions options_;
};

}  // namespace tavrin::net

// All of Beast lives here. Each request runs on a strand of its own, so the
// stream's timer and its reads never meet on two threads.
#include "net/http_client.hpp"

#include "net/http_url.hpp"
#include "core/aborted.hpp"
#include "core/on_strand.hpp"
#include "core/unicode.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <charconv>

namespace tavrin::net {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using Deadline = std::optional<Clock::time_point>;
using boost::system::error_code;

// Every awaited operation gives its error code in a tuple instead of throwing. Each stage can then
// tell a Beast timeout from other errors and build its own HttpError.
constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);
// The size of the buffer that each body read fills, and the flat buffer's reserve. One piece
// returned by read_some therefore holds at most 64 KiB.
constexpr std::size_t kPieceSize = 64 * 1024;

// An unset deadline means no bound, so the set one wins. A whole-request deadline 10 s out and a
// head deadline 3 s out give 3 s.
Deadline earliest(Deadline a, Deadline b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

// An unset bound stays unset instead of becoming a distant time point, so expire_at can choose
// expires_never for it.
Deadline after(std::optional<Duration> bound, Clock::time_point from) {
  if (!bound) return std::nullopt;
  return from + *bound;
}

http::verb verb_of(HttpMethod method) {
  switch (method) {
    case HttpMethod::Get: return http::verb::get;
    case HttpMethod::Post: return http::verb::post;
    case HttpMethod::Put: return http::verb::put;
    case HttpMethod::Delete: return http::verb::delete_;
  }
  // Reached only by a value outside the four named members of HttpMethod.
  return http::verb::get;
}

// Wraps the error in std::unexpected so it converts to any HttpResult<T> and can be co_returned
// from every coroutine here.
std::unexpected<HttpError> failure(HttpStage stage, bool timed_out, std::string message) {
  return std::unexpected(HttpError{stage, timed_out, std::move(message)});
}

bool is_parse_error(const error_code& ec) {
  // All of Beast's HTTP errors share one category, so this matches any of them. That includes
  // end_of_stream and partial_message, which is why reply_failure_text tests those two first.
  return ec.category() == http::make_error_code(http::error::bad_version).category();
}

}  // namespace

std::optional<std::string_view> find_header(const HttpHeaders& headers, std::string_view name) {
  // A linear scan in header order: the first match is returned and later duplicates are ignored.
  for (const auto& header : headers) {
    if (core::equals_ignore_ascii_case(header.name, name)) return header.value;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> HttpResponseHead::content_length() const {
  auto text = find_header(headers, "content-length");
  if (!text) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
  // The whole value must be digits that fit in 64 bits. "12abc", "-1" or an out-of-range number
  // give nothing rather than a partial or wrapped value.
  if (ec != std::errc() || end != text->data() + text->size()) return std::nullopt;
  return value;
}

std::string HttpResponse::text() const { return core::decode_utf8_lossy(body); }

// Shared by the body stream and the coroutines that open and read it. Every coroutine that touches
// it runs on `strand`, through core::on_strand.
struct HttpBodyStream::State {
  State(asio::any_io_executor strand_executor, std::size_t limit)
      : strand(std::move(strand_executor)), stream(strand), body_limit(limit), piece(kPieceSize) {
    // The parser's own body limit is turned off. read_rest enforces body_limit on the collected
    // body instead, so read_some streams without any size cap.
    parser.body_limit(boost::none);
    // Each read asks the socket for as much as the buffer has room for: a
    // buffer left at its first size would read a long body 512 bytes at a time.
    buffer.reserve(kPieceSize);
  }

  asio::any_io_executor strand;
  beast::tcp_stream stream;
  beast::flat_buffer buffer;
  http::response_parser<http::buffer_body> parser;
  HttpResponseHead head;
  std::string peer;   // "host:port", for messages
  Deadline deadline;  // the whole request's
  std::size_t body_limit;
  // The memory that buffer_body writes decoded body bytes into on each read.
  std::vector<char> piece;
  // Set once the parser reports the message done. From then on read_piece gives an empty piece at
  // once.
  bool ended = false;
  // Kept once a body read fails, so every later read returns the same error without touching the
  // socket.
  std::optional<HttpError> failed;

  // Beast's stream timer bounds each following operation until it is set again.
  void expire_at(Deadline when) {
    if (when) {
      stream.expires_at(*when);
    } else {
      stream.expires_never();
    }
  }
};

namespace {

using State = HttpBodyStream::State;

// The state is released on its own strand, after any handler of its stream.
std::shared_ptr<State> make_state(const asio::any_io_executor& executor, std::size_t body_limit) {
  asio::any_io_executor strand = asio::make_strand(executor);
  // Allocated raw so the deleter below can take it back into a unique_ptr inside the posted
  // handler, which destroys it there.
  auto* raw = new State(strand, body_limit);
  return std::shared_ptr<State>(raw, [](State* state) {
    asio::any_io_executor where = state->strand;
    asio::post(where, [owned = std::unique_ptr<State>(state)]() mutable { owned.reset(); });
  });
}

// A name lookup that gives up at the deadline even when the system resolver
// does not: the lookup then finishes on its own and its answer is dropped.
asio::awaitable<HttpResult<std::vector<tcp::endpoint>>> look_up(const HttpUrl& url, Deadline deadline) {
  boost::system::error_code literal_error;
  auto address = asio::ip::make_address(url.host, literal_error);
  // A literal address skips the resolver and its timer.
  if (!literal_error) co_return std::vector<tcp::endpoint>{tcp::endpoint(address, url.port)};

  using Done = asio::experimental::concurrent_channel<void(error_code, std::vector<tcp::endpoint>)>;
  struct Lookup {
    // The channel holds one message, so the resolver's single try_send fits even if nobody is
    // receiving any more. Shared ownership keeps the channel alive for a handler that runs after
    // this coroutine has returned.
    explicit Lookup(const asio::any_io_executor& executor) : resolver(executor), done(executor, 1) {}
    tcp::resolver resolver;
    Done done;
  };
  auto executor = co_await asio::this_coro::executor;
  auto lookup = std::make_shared<Lookup>(executor);
  lookup->resolver.async_resolve(
      url.host, std::to_string(url.port),
      [lookup](const error_code& ec, const tcp::resolver::results_type& results) {
        std::vector<tcp::endpoint> endpoints;
        for (const auto& entry : results) endpoints.push_back(entry.endpoint());
        lookup->done.try_send(ec, std::move(endpoints));
      });

  asio::steady_timer timer(executor);
  if (deadline) {
    timer.expires_at(*deadline);
  } else {
    // With no deadline, the timer sits at the latest time point, so in practice only the lookup
    // can finish the race.
    timer.expires_at(Clock::time_point::max());
  }
  using namespace asio::experimental::awaitable_operators;
  // The || operator cancels whichever wait loses. Index 0 is the lookup and index 1 the timer.
  auto either = lookup->done.async_receive(kTuple) || timer.async_wait(kTuple);
  auto outcome = co_await std::move(either);
  if (outcome.index() == 1) {
    lookup->resolver.cancel();
    co_return failure(HttpStage::Request, true, "Timed out looking up " + url.host);
  }
  auto& [ec, endpoints] = std::get<0>(outcome);
  if (ec) co_return failure(HttpStage::Request, false, "Cannot reach " + url.host + " (" + ec.message() + ")");
  // The resolver reported success but gave no endpoint.
  if (endpoints.empty()) co_return failure(HttpStage::Request, false, "Cannot reach " + url.host + " (no address)");
  co_return std::move(endpoints);
}

std::string reply_failure_text(const State& state, const error_code& ec) {
  if (ec == http::error::end_of_stream) return state.peer + " closed the connection without a reply";
  if (ec == http::error::partial_message) return state.peer + " closed the connection in the middle of its reply";
  if (is_parse_error(ec)) return state.peer + " sent a malformed reply (" + ec.message() + ")";
  return "Reading the reply from " + state.peer + " failed (" + ec.message() + ")";
}

// Connects, sends the request and reads the response head.
asio::awaitable<HttpResult<void>> start(std::shared_ptr<State> state, HttpUrl url, HttpRequest request,
                                        HttpClientOptions options) {
  // Every bound is counted from this instant. With timeout 10 s, head_timeout 3 s and
  // connect_timeout 5 s, the head deadline is 3 s and the connect deadline is also 3 s.
  auto started = Clock::now();
  state->peer = authority_text(url);
  // A request's own timeout replaces the client's default rather than being combined with it.
  state->deadline = after(request.timeout ? request.timeout : options.timeout, started);
  Deadline head_deadline = earliest(state->deadline, after(request.head_timeout, started));
  Deadline connect_deadline = earliest(head_deadline, after(options.connect_timeout, started));

  auto endpoints = co_await look_up(url, connect_deadline);
  if (!endpoints) co_return std::unexpected(std::move(endpoints.error()));

  // One timer covers Beast's connect attempt over every resolved endpoint, tried in turn.
  state->expire_at(connect_deadline);
  auto [connect_error, connected] = co_await state->stream.async_connect(*endpoints, kTuple);
  (void)connected;
  if (connect_error == beast::error::timeout) {
    co_return failure(HttpStage::Request, true, "Timed out connecting to " + state->peer);
  }
  if (connect_error) {
    co_return failure(HttpStage::Request, false,
                      "Cannot reach " + state->peer + " (" + connect_error.message() + ")");
  }

  // 11 is Beast's encoding of HTTP/1.1.
  http::request<http::string_body> message(verb_of(request.method), url.target, 11);
  message.set(http::field::host, url.host_header);
  // One connection per request, so the server may end the body by closing.
  message.set(http::field::connection, "close");
  for (const auto& header : request.headers) message.insert(header.name, header.value);
  message.body() = std::move(request.body);
  // Sets the body-length headers from the body, after the caller's headers have been inserted.
  message.prepare_payload();

  // The head deadline bounds the write and the header read together.
  state->expire_at(head_deadline);
  auto [write_error, written] = co_await http::async_write(state->stream, message, kTuple);
  (void)written;
  if (write_error == beast::error::timeout) {
    co_return failure(HttpStage::Request, true, "Timed out sending the request to " + state->peer);
  }
  if (write_error) {
    co_return failure(HttpStage::Request, false,
                      "Sending the request to " + state->peer + " failed (" + write_error.message() + ")");
  }

  // Bytes read past the head remain in state->buffer and are parsed by the body reads.
  auto [read_error, read] = co_await http::async_read_header(state->stream, state->buffer, state->parser, kTuple);
  (void)read;
  if (read_error == beast::error::timeout) {
    co_return failure(HttpStage::Request, true, "Timed out waiting for a reply from " + state->peer);
  }
  if (read_error) co_return failure(HttpStage::Request, false, reply_failure_text(*state, read_error));

  const auto& response = state->parser.get();
  state->head.status = response.result_int();
  state->head.reason = std::string(response.reason());
  for (const auto& field : response) {
    state->head.headers.push_back({std::string(field.name_string()), std::string(field.value())});
  }
  // A reply whose head already completes the message, such as one with Content-Length 0, ends the
  // body here.
  state->ended = state->parser.is_done();
  co_return HttpResult<void>();
}

asio::awaitable<HttpResult<std::string>> read_piece(std::shared_ptr<State> state, std::optional<Duration> idle) {
  if (state->failed) co_return std::unexpected(*state->failed);
  std::string piece;
  if (state->ended) co_return piece;
  // The idle bound starts at this call and never reaches past the whole request's deadline.
  // read_rest passes none, so only the request deadline applies to it.
  state->expire_at(earliest(state->deadline, after(idle, Clock::now())));
  // Loops because a read may consume only framing, such as chunk headers, and yield no body bytes.
  while (piece.empty() && !state->ended) {
    auto& body = state->parser.get().body();
    body.data = state->piece.data();
    body.size = state->piece.size();
    auto [ec, read] = co_await http::async_read_some(state->stream, state->buffer, state->parser, kTuple);
    (void)read;
    // need_buffer only means the piece is full, not a failure.
    if (ec == http::error::need_buffer) ec = {};
    // buffer_body counts body.size down as it writes. A 65536-byte piece left with 65036 bytes of
    // room took 500 bytes.
    piece.append(state->piece.data(), state->piece.size() - body.size);
    if (ec) {
      bool timed_out = ec == beast::error::timeout;
      state->failed = HttpError{HttpStage::Body, timed_out,
                                timed_out ? "Timed out reading the reply from " + state->peer
                                          : reply_failure_text(*state, ec)};
      co_return std::unexpected(*state->failed);
    }
    state->ended = state->parser.is_done();
  }
  co_return piece;
}

asio::awaitable<HttpResult<std::string>> read_rest(std::shared_ptr<State> state) {
  std::string body;
  for (;;) {
    auto piece = co_await read_piece(state, std::nullopt);
    if (!piece) co_return std::unexpected(std::move(piece.error()));
    if (piece->empty()) co_return body;
    // Checked before appending: a body exactly at the limit is accepted, and one byte more is
    // refused. The failure is kept, so later reads repeat it.
    if (body.size() + piece->size() > state->body_limit) {
      state->failed = HttpError{HttpStage::Body, false,
                                "The reply from " + state->peer + " is larger than " +
                                    std::to_string(state->body_limit) + " bytes"};
      co_return std::unexpected(*state->failed);
    }
    body += *piece;
  }
}

}  // namespace

// Defined here, where State is complete, since the header only declares it.
HttpBodyStream::HttpBodyStream(std::shared_ptr<State> state) : state_(std::move(state)) {}
HttpBodyStream::~HttpBodyStream() = default;
HttpBodyStream::HttpBodyStream(HttpBodyStream&&) noexcept = default;
HttpBodyStream& HttpBodyStream::operator=(HttpBodyStream&&) noexcept = default;

const HttpResponseHead& HttpBodyStream::head() const { return state_->head; }

// A failure that the caller's own cancellation caused is not passed on as the
// peer's: the caller stops as cancelled (throw_if_cancelled).
asio::awaitable<HttpResult<std::string>> HttpBodyStream::read_some(std::optional<Duration> idle) {
  // Runs the read on the request's strand, where the stream's timer and reads are serialized.
  auto reading = core::on_strand(state_->strand, read_piece(state_, idle));
  auto piece = co_await std::move(reading);
  // Throws if the caller itself was cancelled; otherwise the failure is returned as the peer's.
  if (!piece) co_await core::throw_if_cancelled();
  co_return piece;
}

asio::awaitable<HttpResult<std::string>> HttpBodyStream::read_all() {
  auto reading = core::on_strand(state_->strand, read_rest(state_));
  auto body = co_await std::move(reading);
  if (!body) co_await core::throw_if_cancelled();
  co_return body;
}

HttpClient::HttpClient(HttpClientOptions options) : options_(std::move(options)) {}

asio::awaitable<HttpResult<HttpBodyStream>> HttpClient::open(HttpRequest request) const {
  auto url = parse_http_url(request.url);
  if (!url) co_return failure(HttpStage::Request, false, "Invalid URL (" + request.url + ")");
  // The strand is made from the calling coroutine's executor.
  auto state = make_state(co_await asio::this_coro::executor, options_.body_limit);
  // The awaitables are named first: GCC 12 may destroy temporaries of a
  // co_await expression twice.
  auto starting = core::on_strand(state->strand, start(state, std::move(*url), std::move(request), options_));
  auto started = co_await std::move(starting);
  if (!started) {
    // A cancelled caller stops with operation_aborted instead of receiving the connect or read
    // failure.
    co_await core::throw_if_cancelled();
    co_return std::unexpected(std::move(started.error()));
  }
  co_return HttpBodyStream(std::move(state));
}

asio::awaitable<HttpResult<HttpResponse>> HttpClient::fetch(HttpRequest request) const {
  auto stream = co_await open(std::move(request));
  if (!stream) co_return std::unexpected(std::move(stream.error()));
  auto body = co_await stream->read_all();
  if (!body) co_return std::unexpected(std::move(body.error()));
  HttpResponse response;
  // Copies only the head part of the response from the stream.
  static_cast<HttpResponseHead&>(response) = stream->head();
  response.body = std::move(*body);
  co_return response;
}

}  // namespace tavrin::net

/*
 * Integration tests for HttpClient against test::HttpPeer, a local server that replies with
 * scripted bytes, delays, silence or a held connection, and records each request. Each test runs
 * fetch, or open with read_some, to completion on the fixture's runtime. It then checks the
 * response, or the error's stage, timed_out flag and message. Framing and lossy text decoding are
 * covered, as are the body limit, refusal, invalid URLs, IPv6 and name lookup. So are the connect,
 * head, request and idle bounds, many requests at once, and cancellation through the awaitable ||
 * operator.
 */
#include <gtest/gtest.h>

#include "core/runtime.hpp"
#include "core/task_set.hpp"

#include "net/http_client.hpp"
#include "peers/http_peer.hpp"
#include "support/run_async.hpp"

#include <boost/asio.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>

namespace tavrin::net {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using test::HttpPeer;
using test::HttpPeerReply;
using test::HttpPeerRequest;

class HttpClientTest : public ::testing::Test {
 protected:
  template <typename T>
  T run(boost::asio::awaitable<T> task) {
    // Runs the awaitable on the runtime's executor and waits for its result.
    return test::run_async(runtime_.executor(), std::move(task));
  }

  HttpResult<HttpResponse> fetch(const HttpClient& client, HttpRequest request) {
    return run(client.fetch(std::move(request)));
  }

 private:
  core::Runtime runtime_;
};

HttpPeer::Handler always(std::string bytes) {
  // The bytes are copied into the handler, so every request gets the same reply.
  return [bytes](const HttpPeerRequest&) { return HttpPeerReply::bytes(bytes); };
}

TEST_F(HttpClientTest, GetSendsOnlyTheHeadersItMustAndReadsTheWholeAnswer) {
  HttpPeer peer(always(test::http_response(200, "OK", "p1", {{"X-Thing", "a"}})));
  // The target goes out as written, with %23 still encoded.
  auto response = fetch(HttpClient(), {.url = peer.origin() + "/cgi-bin/aw_ptz?cmd=%23O&res=1"});
  ASSERT_TRUE(response.has_value()) << response.error().message;
  EXPECT_EQ(response->status, 200u);
  EXPECT_EQ(response->reason, "OK");
  EXPECT_EQ(response->body, "p1");
  // find_header matches the name without regard to case: "x-thing" finds "X-Thing".
  EXPECT_EQ(find_header(response->headers, "x-thing"), "a");
  EXPECT_EQ(response->content_length(), 2u);

  auto requests = peer.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/cgi-bin/aw_ptz?cmd=%23O&res=1");
  std::vector<std::pair<std::string, std::string>> expected = {
      {"Host", "127.0.0.1:" + std::to_string(peer.port())}, {"Connection", "close"}};
  // Exactly these two headers, in this order, are sent for a plain GET.
  EXPECT_EQ(requests[0].headers, expected);
}

TEST_F(HttpClientTest, PostAndPutCarryTheirBodyAndHeaders) {
  HttpPeer peer(always(test::http_response(500, "Server Error", "<html/>")));
  for (auto method : {HttpMethod::Post, HttpMethod::Put}) {
    auto response = fetch(HttpClient(), {.method = method,
                                         .url = peer.origin() + "/svc",
                                         .headers = {{"content-type", "application/json"}},
                                         .body = R"({"a":1})"});
    ASSERT_TRUE(response.has_value()) << response.error().message;
    // A 500 is still a response, not an error; success() is what reports it as a failure.
    EXPECT_EQ(response->status, 500u);
    EXPECT_FALSE(response->success());
    EXPECT_EQ(response->reason, "Server Error");
  }
  auto requests = peer.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[1].method, "PUT");
  for (const auto& request : requests) {
    EXPECT_EQ(request.body, R"({"a":1})");
    EXPECT_EQ(request.header("content-type"), "application/json");
    // The content-length of 7 is the byte length of {"a":1}, added by the client.
    EXPECT_EQ(request.header("content-length"), "7");
  }
}

TEST_F(HttpClientTest, BodiesInEveryFramingAreReadAndDecodedLossily) {
  struct Case {
    const char* name;
    std::string reply;
    std::string body;
  };
  const Case cases[] = {
      {"length", test::http_response(200, "OK", "a\xFF" "b"), "a\xFF" "b"},
      {"until close", test::http_head(200, "OK", {}) + "to the end", "to the end"},
      {"chunked", test::http_head(200, "OK", {{"Transfer-Encoding", "chunked"}}) + "3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n",
       "abcde"},
      {"empty", test::http_response(204, "No Content", ""), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HttpPeer peer(always(c.reply));
    auto response = fetch(HttpClient(), {.url = peer.origin() + "/"});
    ASSERT_TRUE(response.has_value()) << response.error().message;
    EXPECT_EQ(response->body, c.body);
  }
  HttpPeer peer(always(test::http_response(200, "OK", "a\xFF" "b\xE2\x82")));
  auto response = fetch(HttpClient(), {.url = peer.origin() + "/"});
  ASSERT_TRUE(response.has_value());
  // text() replaces the 0xFF byte with U+FFFD, and the E2 82 sequence cut off at the end with one
  // more.
  EXPECT_EQ(response->text(), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
}

TEST_F(HttpClientTest, RedirectsAreReturnedNotFollowed) {
  HttpPeer peer([](const HttpPeerRequest& request) {
    if (request.target == "/moved") return HttpPeerReply::bytes(test::http_response(200, "OK", "there"));
    return HttpPeerReply::bytes(test::http_response(301, "Moved Permanently", "", {{"Location", "/moved"}}));
  });
  auto response = fetch(HttpClient(), {.url = peer.origin() + "/"});
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(response->status, 301u);
  // The Location header is not followed: the peer saw only the first request.
  EXPECT_EQ(peer.requests().size(), 1u);
}

TEST_F(HttpClientTest, BodyLargerThanTheLimitIsRefused) {
  HttpPeer peer(always(test::http_response(200, "OK", std::string(11, 'x'))));
  // An 11-byte body against a limit of 10 fails while reading the body, not through a timeout.
  auto response = fetch(HttpClient({.body_limit = 10}), {.url = peer.origin() + "/"});
  ASSERT_FALSE(response.has_value());
  EXPECT_EQ(response.error().stage, HttpStage::Body);
  EXPECT_FALSE(response.error().timed_out);
  EXPECT_NE(response.error().message.find("larger than 10 bytes"), std::string::npos);
}

TEST_F(HttpClientTest, ConnectionRefusedNamesThePeer) {
  std::uint16_t port;
  {
    asio::io_context io;
    asio::ip::tcp::acceptor closed(io, {asio::ip::make_address("127.0.0.1"), 0});
    port = closed.local_endpoint().port();
  }
  auto response = fetch(HttpClient(), {.url = "http://127.0.0.1:" + std::to_string(port) + "/"});
  ASSERT_FALSE(response.has_value());
  EXPECT_EQ(response.error().stage, HttpStage::Request);
  EXPECT_FALSE(response.error().timed_out);
  // rfind from position 0 tests that the message begins with this text.
  EXPECT_EQ(response.error().message.rfind("Cannot reach 127.0.0.1:" + std::to_string(port) + " (", 0), 0u)
      << response.error().message;
}

TEST_F(HttpClientTest, InvalidAddressSendsNothing) {
  // The space makes the host invalid, so the request fails before anything is sent.
  auto response = fetch(HttpClient(), {.url = "http://a b/"});
  ASSERT_FALSE(response.has_value());
  EXPECT_EQ(response.error().message, "Invalid URL (http://a b/)");
}

TEST_F(HttpClientTest, ReachesAnIpv6Literal) {
  HttpPeer peer(always(test::http_response(200, "OK", "six")), "::1");
  auto response = fetch(HttpClient(), {.url = peer.origin() + "/x"});
  ASSERT_TRUE(response.has_value()) << response.error().message;
  EXPECT_EQ(response->body, "six");
  // An IPv6 host is put in brackets in the Host header.
  EXPECT_EQ(peer.requests().at(0).header("host"), "[::1]:" + std::to_string(peer.port()));
}

TEST_F(HttpClientTest, ReachesANameThroughTheResolver) {
  HttpPeer peer(always(test::http_response(200, "OK", "named")));
  // localhost goes through name lookup instead of being parsed as an address.
  auto response = fetch(HttpClient({.connect_timeout = 5s}),
                        {.url = "http://localhost:" + std::to_string(peer.port()) + "/"});
  ASSERT_TRUE(response.has_value()) << response.error().message;
  EXPECT_EQ(response->body, "named");
}

TEST_F(HttpClientTest, SilentPeerEndsAtTheHeadBound) {
  HttpPeer peer([](const HttpPeerRequest&) { return HttpPeerReply::silence(); });
  auto started = std::chrono::steady_clock::now();
  // The peer never answers, so the 300 ms head bound ends the request well within 5 s.
  auto response = fetch(HttpClient(), {.url = peer.origin() + "/", .head_timeout = 300ms});
  ASSERT_FALSE(response.has_value());
  EXPECT_EQ(response.error().stage, HttpStage::Request);
  EXPECT_TRUE(response.error().timed_out);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

TEST_F(HttpClientTest, StalledBodyEndsAtTheRequestBound) {
  HttpPeerReply stall;
  // The head promises 100 bytes, but only 10 arrive before the peer holds the connection open.
  stall.pieces.push_back({0ms, test::http_head(200, "OK", {{"Content-Length", "100"}}) + "0123456789"});
  stall.hold = true;
  HttpPeer peer([stall](const HttpPeerRequest&) { return stall; });
  // One client has its own 400 ms bound and the other has the default. Both requests carry a 400
  // ms bound, so each stalls in the body stage and ends by timeout.
  for (HttpClient client : {HttpClient({.timeout = 400ms}), HttpClient()}) {
    auto response = fetch(client, {.url = peer.origin() + "/", .timeout = 400ms});
    ASSERT_FALSE(response.has_value());
    EXPECT_EQ(response.error().stage, HttpStage::Body);
    EXPECT_TRUE(response.error().timed_out);
  }
}

TEST_F(HttpClientTest, BodyCutShortIsAReadFailure) {
  // The peer closes after 10 of the 100 promised bytes, a read failure without a timeout.
  HttpPeer peer(always(test::http_head(200, "OK", {{"Content-Length", "100"}}) + "only ten.."));
  auto response = fetch(HttpClient(), {.url = peer.origin() + "/"});
  ASSERT_FALSE(response.has_value());
  EXPECT_EQ(response.error().stage, HttpStage::Body);
  EXPECT_FALSE(response.error().timed_out);
}

TEST_F(HttpClientTest, GarbageInsteadOfAReplyIsAFailure) {
  // Neither a non-HTTP line nor an empty reply is a valid status line, so both fail in the request
  // stage.
  for (std::string reply : {std::string("SSH-2.0-nope\r\n\r\n"), std::string()}) {
    HttpPeer peer(always(reply));
    auto response = fetch(HttpClient(), {.url = peer.origin() + "/"});
    ASSERT_FALSE(response.has_value());
    EXPECT_EQ(response.error().stage, HttpStage::Request);
    EXPECT_FALSE(response.error().timed_out);
  }
}

TEST_F(HttpClientTest, ConnectBoundEndsAConnectThatHangs) {
  // A listener that never accepts, with its queue full: further connects wait.
  asio::io_context io;
  asio::ip::tcp::acceptor full(io, {asio::ip::make_address("127.0.0.1"), 0});
  // A backlog of 0 keeps the queue as short as the system allows.
  full.listen(0);
  std::vector<asio::ip::tcp::socket> fillers;
  for (int i = 0; i < 8; ++i) {
    // Started here, never completed: `io` does not run.
    fillers.emplace_back(io).async_connect(full.local_endpoint(), [](boost::system::error_code) {});
  }
  auto response = fetch(HttpClient({.connect_timeout = 300ms}),
                        {.url = "http://127.0.0.1:" + std::to_string(full.local_endpoint().port()) + "/"});
  ASSERT_FALSE(response.has_value());
  EXPECT_EQ(response.error().message, "Timed out connecting to 127.0.0.1:" + std::to_string(full.local_endpoint().port()));
  EXPECT_TRUE(response.error().timed_out);
  EXPECT_EQ(response.error().stage, HttpStage::Request);
}

// Opens a streamed response and collects each piece until an empty read marks the end. On a
// failure it stores "timed out" or the error message through error and returns the pieces read so
// far.
asio::awaitable<std::vector<std::string>> read_pieces(std::string url, std::optional<Duration> idle,
                                                      std::string* error) {
  HttpClient client;
  std::vector<std::string> pieces;
  HttpRequest request{.url = std::move(url)};
  auto stream = co_await client.open(std::move(request));
  if (!stream) {
    *error = stream.error().message;
    co_return pieces;
  }
  for (;;) {
    auto piece = co_await stream->read_some(idle);
    if (!piece) {
      *error = piece.error().timed_out ? "timed out" : piece.error().message;
      co_return pieces;
    }
    if (piece->empty()) co_return pieces;
    pieces.push_back(*piece);
  }
}

TEST_F(HttpClientTest, StreamedBodyArrivesPieceByPieceAndASlowSteadyPeerIsNeverCutOff) {
  HttpPeerReply slow;
  slow.pieces.push_back({0ms, test::http_head(200, "OK", {{"Content-Length", "9"}})});
  // Each piece comes 150 ms after the last, 450 ms in all. That is longer than the 400 ms idle
  // bound, but no single gap reaches it.
  for (const char* part : {"abc", "def", "ghi"}) slow.pieces.push_back({150ms, part});
  HttpPeer peer([slow](const HttpPeerRequest&) { return slow; });
  std::string error;
  auto pieces = run(read_pieces(peer.origin() + "/", 400ms, &error));
  EXPECT_EQ(error, "");
  EXPECT_EQ(pieces, (std::vector<std::string>{"abc", "def", "ghi"}));
}

TEST_F(HttpClientTest, StreamedBodyEndsWhenThePeerPausesLongerThanTheIdleBound) {
  HttpPeerReply pause;
  pause.pieces.push_back({0ms, test::http_head(200, "OK", {{"Content-Length", "6"}}) + "abc"});
  // A 2000 ms gap exceeds the 300 ms idle bound, so only "abc" arrives before the timeout.
  pause.pieces.push_back({2000ms, "def"});
  HttpPeer peer([pause](const HttpPeerRequest&) { return pause; });
  std::string error;
  auto pieces = run(read_pieces(peer.origin() + "/", 300ms, &error));
  EXPECT_EQ(error, "timed out");
  EXPECT_EQ(pieces, std::vector<std::string>{"abc"});
}

asio::awaitable<bool> fetch_succeeds(const HttpClient& client, std::string url) {
  // The peer below echoes the target as the body, so the path from the last '/' onwards, such as
  // "/7", is the expected body.
  std::string path = url.substr(url.rfind('/'));
  HttpRequest request{.url = std::move(url)};
  auto response = co_await client.fetch(std::move(request));
  co_return response.has_value() && response->body == path;
}

asio::awaitable<int> fetch_at_once(std::string origin, int count) {
  HttpClient client;
  // All fetches are spawned before any is awaited; next() yields each result as it finishes and
  // ends once none remain.
  core::TaskSet<bool> fetches(co_await asio::this_coro::executor);
  // The one client is shared by every fetch.
  for (int i = 0; i < count; ++i) fetches.spawn(fetch_succeeds(client, origin + "/" + std::to_string(i)));
  int succeeded = 0;
  while (auto done = co_await fetches.next()) succeeded += *done ? 1 : 0;
  co_return succeeded;
}

TEST_F(HttpClientTest, CarriesManyRequestsAtOnce) {
  HttpPeer peer([](const HttpPeerRequest& request) {
    HttpPeerReply reply = HttpPeerReply::bytes(test::http_response(200, "OK", request.target));
    // Each reply is held back 50 ms, so the 24 requests overlap in time.
    reply.pieces.front().delay = 50ms;
    return reply;
  });
  EXPECT_EQ(run(fetch_at_once(peer.origin(), 24)), 24);
  EXPECT_EQ(peer.requests().size(), 24u);
}

asio::awaitable<bool> fetch_or_give_up(std::string url) {
  using namespace asio::experimental::awaitable_operators;
  HttpClient client;
  asio::steady_timer timer(co_await asio::this_coro::executor, 200ms);
  HttpRequest request{.url = std::move(url)};
  // The || operator races the fetch against the 200 ms timer and cancels whichever loses; index 1
  // means the timer won.
  auto outcome = co_await (client.fetch(std::move(request)) || timer.async_wait(asio::use_awaitable));
  co_return outcome.index() == 1;
}

TEST_F(HttpClientTest, CancellationEndsAWaitingRequest) {
  HttpPeer peer([](const HttpPeerRequest&) { return HttpPeerReply::silence(); });
  auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(run(fetch_or_give_up(peer.origin() + "/")));
  // The peer stays silent, so only the cancellation can end the fetch this early.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

}  // namespace
}  // namespace tavrin::net

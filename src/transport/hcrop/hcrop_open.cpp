/*
 * Opens a camcorder control session under the session's lifecycle lock. It closes any earlier
 * session, connects by TCP within the connect limit, starts the reader, logs in, reads setting
 * ranges, starts UDP telemetry and last the keep-alive. Each exchange subscribes to
 * session->replies before it writes. The auth digest and session id are stored on the connection
 * as they are learned. An UnfinishedOpen guard shuts the socket, tasks and connection on every
 * path that does not reach let_go.
 */
#include <boost/asio.hpp>
#include <chrono>

#include "core/app_log.hpp"
#include "core/timeout.hpp"
#include "net/tcp_connect.hpp"
#include "transport/hcrop/hcrop_auth.hpp"
#include "transport/hcrop/hcrop_close.hpp"
#include "transport/hcrop/hcrop_drop.hpp"
#include "transport/hcrop/hcrop_message.hpp"
#include "transport/hcrop/hcrop_session.hpp"
#include "transport/hcrop/hcrop_telemetry_task.hpp"
#include "transport/hcrop/hcrop_wait.hpp"

namespace tavrin::transport {
namespace asio = boost::asio;

namespace {

// Log-in and session opening each get three tries and telemetry binding gets eight; only
// unanswered tries are repeated.
constexpr int login_attempts = 3;
constexpr int session_attempts = 3;
constexpr int bind_attempts = 8;

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Sends `message` and waits for the first reply that passes `accept`; the
// time limit starts once the message is written.
using Test = bool (*)(std::string_view);

// Challenges are known by a Nonce element. Log-in and session replies also accept "<Error>", so a
// refusal ends the wait without running out the time limit.
bool is_challenge(std::string_view message) { return contains(message, "<Nonce>"); }
bool is_login_reply(std::string_view message) {
  return contains(message, "<ModelName>") || contains(message, "<Error>");
}
bool is_session_reply(std::string_view message) {
  return contains(message, "SessionID=") || contains(message, "<Error>");
}

asio::awaitable<core::Result<std::optional<std::string>>> exchange(
    std::shared_ptr<HcropSession> session, std::string message, Test accept,
    std::chrono::steady_clock::duration limit) {
  // The receiver is taken before the write, so a reply that arrives as soon as the message is out
  // is already in its reach.
  auto receiver = session->replies.subscribe();
  auto sent = co_await hcrop_write_message(session, std::move(message));
  // A write failure returns at once and is never retried; an unanswered wait comes back as an
  // empty optional.
  if (!sent) co_return core::fail(sent.error());
  auto reply = co_await hcrop_wait_reply(receiver, accept, limit);
  co_return reply;
}

// Log-in challenge, digest answer, log-in answer and session opening. Leaves
// the connection with its auth and session id set, or returns the failure.
asio::awaitable<core::Result<void>> log_in(std::shared_ptr<HcropSession> session) {
  std::optional<std::string> challenge;
  for (int attempt = 0; attempt < login_attempts && !challenge; ++attempt) {
    auto login = hcrop_login_message(session->user_name);
    auto reply = co_await exchange(session, std::move(login), is_challenge, session->timing.challenge);
    if (!reply) co_return core::fail(reply.error());
    challenge = std::move(*reply);
    // The pause follows every unanswered try, the last one included, before the open gives up.
    if (!challenge) co_await core::sleep_for(session->timing.retry_pause);
  }
  if (!challenge)
    co_return core::fail(
        "The camera did not answer \u2014 another HC ROP client may still be connected");

  // The challenge is read once; one that lacks a nonce or realm still gives a digest, with an
  // empty nonce or the default realm.
  const auto auth =
      hcrop_auth_digest(session->user_name, session->password, read_hcrop_challenge(*challenge));
  {
    auto connection = co_await session->connection.lock();
    // With no connection in the slot the auth is not stored, but the log-in still goes on.
    if (connection->has_value()) (*connection)->auth = auth;
  }

  auto answer = hcrop_login_answer_message(auth);
  auto login =
      co_await exchange(session, std::move(answer), is_login_reply, session->timing.login_answer);
  if (!login) co_return core::fail(login.error());
  if (!*login) co_return core::fail("The camera did not answer the login");
  // Any Error element in the log-in reply is reported as rejected credentials, whatever its text.
  if (contains(**login, "<Error>"))
    co_return core::fail("The camera rejected the user name or password");
  {
    // A reply without ModelName stores an empty model name.
    auto model = co_await session->model_name.lock();
    *model = extract_between(**login, "<ModelName>", "</ModelName>").value_or("");
  }

  std::optional<std::string> opened;
  for (int attempt = 0; attempt < session_attempts && !opened; ++attempt) {
    auto open = hcrop_session_open_message(auth);
    auto reply =
        co_await exchange(session, std::move(open), is_session_reply, session->timing.session_open);
    if (!reply) co_return core::fail(reply.error());
    opened = std::move(*reply);
    // A reply accepted without "SessionID=" holds "<Error>", and that ends the open at once. The
    // reason is the Error text, or the whole reply when the element is not closed.
    if (opened && !contains(*opened, "SessionID=")) {
      const auto reason = extract_between(*opened, "<Error>", "</Error>").value_or(*opened);
      co_return core::fail("The camera refused the session: " + reason);
    }
    if (!opened) co_await core::sleep_for(session->timing.retry_pause);
  }
  if (!opened)
    co_return core::fail(
        "The camera logged this user in but opened no session \u2014 it serves one client at a "
        "time, so check nothing else (the HC ROP app, another desk) is connected");

  // Empty quotes after SessionID= fail here, even though the reply was accepted.
  const auto session_id = hcrop_session_id(*opened);
  if (!session_id) co_return core::fail("The camera opened no session");
  auto connection = co_await session->connection.lock();
  if (connection->has_value()) (*connection)->session_id = *session_id;
  co_return core::Result<void>();
}

asio::awaitable<void> read_ranges(std::shared_ptr<HcropSession> session) {
  // Each setting is asked with "$name:c"; a failed query or an unparsable value skips that setting
  // and leaves any range already stored for it.
  for (const auto name : hcrop_range_settings) {
    auto command = "$" + std::string(name) + ":c";
    const auto value = co_await hcrop_query_value(session, std::move(command));
    if (!value) continue;
    const auto range = parse_hcrop_range(*value);
    if (!range) continue;
    // The ranges lock is taken per setting, after its query returns, so it is never held across a
    // camera exchange.
    auto ranges = co_await session->ranges.lock();
    (*ranges)[std::string(name)] = *range;
  }
}

asio::awaitable<void> start_telemetry(std::shared_ptr<HcropSession> session) {
  auto executor = co_await asio::this_coro::executor;
  core::Result<asio::ip::udp::socket> socket = core::fail("not tried");
  // Each try after the first waits bind_pause first, so no pause follows the last failure.
  for (int attempt = 0; attempt < bind_attempts; ++attempt) {
    if (attempt > 0) co_await core::sleep_for(session->timing.bind_pause);
    socket = bind_hcrop_telemetry_socket(executor);
    if (socket) break;
  }
  // A telemetry failure does not fail the open: its reason is left in telemetry->problem and the
  // open goes on.
  if (!socket) {
    auto telemetry = co_await session->telemetry->lock();
    telemetry->problem =
        "UDP " + std::to_string(hcrop_telemetry_port) + " unavailable: " + socket.error();
    co_return;
  }
  // The telemetry task gets its own socket, the host and the shared telemetry state. Its handle
  // joins session->tasks, so every task abort stops it too.
  auto task = core::TaskHandle::spawn(
      executor, hcrop_telemetry_task(std::move(*socket), session->host, session->telemetry,
                                     session->timing.telemetry));
  auto tasks = co_await session->tasks.lock();
  tasks->push_back(std::move(task));
}

// Ends what an open started unless it is let go: the reader, the tasks and
// the connection, so that the camera's one client slot is free for the next
// attempt, however the open ends (also when its caller's cancellation
// unwinds it past its own clean-up). The socket is shut first, as it may not
// be the connection's yet; that also ends the reader, which shares it.
class UnfinishedOpen {
 public:
  UnfinishedOpen(std::shared_ptr<HcropSession> session, std::shared_ptr<asio::ip::tcp::socket> socket)
      : session_(std::move(session)), socket_(std::move(socket)) {}
  UnfinishedOpen(const UnfinishedOpen&) = delete;
  UnfinishedOpen& operator=(const UnfinishedOpen&) = delete;
  // After let_go, session_ is null and nothing happens. try_lock is used because a destructor
  // cannot wait; a lock held elsewhere leaves that part as it is, though the socket shutdown has
  // already ended the reader.
  ~UnfinishedOpen() {
    if (!session_) return;
    boost::system::error_code ignored;
    socket_->shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    if (auto tasks = session_->tasks.try_lock()) abort_session_tasks(**tasks);
    if (auto connection = session_->connection.try_lock()) shut_connection(**connection);
  }
  void let_go() { session_.reset(); }

 private:
  std::shared_ptr<HcropSession> session_;
  std::shared_ptr<asio::ip::tcp::socket> socket_;
};

}  // namespace

asio::awaitable<core::Result<void>> open_hcrop_session(std::shared_ptr<HcropSession> session) {
  // The lifecycle lock is held for the whole open, so another open or close waits; hcrop_close is
  // the form meant for a caller that already holds it.
  const auto held = co_await session->lifecycle.lock();
  // Any earlier session is logged out and dropped first, since the camera serves one client at a
  // time.
  co_await hcrop_close(session);
  auto executor = co_await asio::this_coro::executor;

  const auto place = session->host + ":" + std::to_string(session->port);
  auto connected =
      co_await net::connect_tcp_within(session->host, session->port, session->timing.connect);
  // The outer value failing gives "No answer"; the inner one, which carries an error, gives
  // "Cannot reach" with its reason.
  if (!connected) co_return core::fail("No answer from " + place);
  if (!*connected) co_return core::fail("Cannot reach " + place + " \u2014 " + connected->error());
  auto socket = std::move(**connected);

  boost::system::error_code ignored;
  // Nagle's delay is turned off so each small message is sent at once; a failure to set it is
  // ignored.
  socket->set_option(asio::ip::tcp::no_delay(true), ignored);
  // The guard exists before the reader starts and before the connection is stored, so an unwind
  // from here on shuts the socket even if it never reached the connection slot.
  UnfinishedOpen unfinished(session, socket);
  auto reader = core::TaskHandle::spawn(executor, hcrop_reader_task(socket, session->replies));
  {
    // Auth and session id start empty until log_in fills them; the socket the reader reads is also
    // stored as the writer.
    auto connection = co_await session->connection.lock();
    *connection = HcropConnection{.auth = {}, .session_id = {}, .writer = socket};
  }
  {
    auto tasks = co_await session->tasks.lock();
    tasks->push_back(std::move(reader));
  }

  // A failed log-in logs out first.
  auto logged_in = co_await log_in(session);
  // hcrop_close has already logged out and torn everything down, so the guard has nothing left to
  // do and is let go.
  if (!logged_in) {
    co_await hcrop_close(session);
    unfinished.let_go();
    co_return logged_in;
  }

  // Reading ranges and starting telemetry never fail the open; when they fail, only their results
  // are missing.
  co_await read_ranges(session);
  co_await start_telemetry(session);
  {
    auto telemetry = co_await session->telemetry->lock();
    // A telemetry problem is only logged, and the open still succeeds.
    if (telemetry->problem)
      core::log_warning("hcrop: no telemetry \u2014 " + *telemetry->problem);
  }
  // Spawned only after the ranges are read, so keep-alive sends never overlap the range queries.
  auto keepalive = core::TaskHandle::spawn(executor, hcrop_keepalive_task(session));
  auto tasks = co_await session->tasks.lock();
  tasks->push_back(std::move(keepalive));
  // The guard is let go only once every task is in session->tasks; until then, an unwind still
  // shuts the socket and aborts the tasks listed there.
  unfinished.let_go();
  co_return core::Result<void>();
}

}  // namespace tavrin::transport

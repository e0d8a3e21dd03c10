#include "transport/hcrop/hcrop_session.hpp"

#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <cstdio>
#include <fstream>

#include "core/runtime.hpp"
#include "core/task_handle.hpp"
#include "peers/hcrop_camera.hpp"
#include "support/eventually.hpp"
#include "support/run_async.hpp"
#include "support/test_support.hpp"

namespace tavrin::transport {
namespace {
namespace asio = boost::asio;
using namespace std::chrono_literals;
using test::HcropCamera;
using test::HcropCameraOptions;
using Clock = std::chrono::steady_clock;

// The log-in answer md5(md5(user:realm:password):nonce) computed by Python's
// hashlib, independently of the code under test; empty when Python is missing.
std::string expected_auth(const std::string& user, const std::string& realm,
                          const std::string& password, const std::string& nonce) {
  test::TempDir dir;
  const auto file = dir.path() / "fields";
  std::ofstream(file, std::ios::binary) << user << '\n'
                                        << realm << '\n'
                                        << password << '\n'
                                        << nonce;
  const std::string python =
      std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  const std::string command = python +
                              " -c 'import hashlib,sys\n"
                              "u,r,p,n=open(sys.argv[1],\"rb\").read().split(b\"\\n\")\n"
                              "md5=lambda b:hashlib.md5(b).hexdigest().encode()\n"
                              "print(md5(md5(u+b\":\"+r+b\":\"+p)+b\":\"+n).decode())' '" +
                              file.string() + "' 2>/dev/null";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char line[64] = {};
    if (fgets(line, sizeof line, pipe)) out = line;
    pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// Short pauses, intervals and queries for the tests of retries, the keep-alive
// and unanswered queries. The steps the stand-in answers keep wide limits, as a
// busy machine can take a while over a reply on loopback; a test narrows the
// one limit it waits out.
HcropTiming quick_timing() {
  HcropTiming timing;
  timing.connect = 2s;
  timing.challenge = 2s;
  timing.login_answer = 2s;
  timing.session_open = 2s;
  timing.retry_pause = 50ms;
  timing.bind_pause = 20ms;
  timing.write = 2s;
  timing.query = 300ms;
  timing.keepalive = 100ms;
  timing.telemetry = {.heartbeat = 100ms, .receive = 25ms};
  return timing;
}

// Results as text, so that a failure shows the error.
std::string outcome(const core::Result<void>& result) { return result ? "ok" : result.error(); }
std::string outcome(const core::Result<std::string>& result) {
  return result ? *result : "error: " + result.error();
}

class HcropSessionTest : public ::testing::Test {
 protected:
  core::Runtime runtime{3};

  template <typename T>
  T run(asio::awaitable<T> task, Clock::duration limit = 40s) {
    return test::run_async(runtime.executor(), std::move(task), limit);
  }

  std::shared_ptr<HcropSession> session_for(const HcropCamera& camera, std::string user = "op",
                                            std::string password = "secret",
                                            HcropTiming timing = {}) {
    return std::make_shared<HcropSession>("127.0.0.1", camera.port(), std::move(user),
                                          std::move(password), timing);
  }

  // Starts `task` on its own, as a channel's session task runs it, and
  // cancels it as a disconnect does, waiting for its end.
  template <typename T>
  core::TaskHandle start(asio::awaitable<T> task) {
    return core::TaskHandle::spawn(runtime.executor(), ignore_result(std::move(task)));
  }
  void cancel(core::TaskHandle& task) {
    task.abort();
    run(task.ended(), 10s);
  }
  template <typename T>
  static asio::awaitable<void> ignore_result(asio::awaitable<T> task) {
    co_await std::move(task);
  }

  core::Result<void> open(const std::shared_ptr<HcropSession>& session) {
    return run(open_hcrop_session(session));
  }
  void disconnect(const std::shared_ptr<HcropSession>& session) { run(hcrop_disconnect(session)); }
  core::Result<std::string> query(const std::shared_ptr<HcropSession>& session,
                                  std::string command) {
    return run(hcrop_query_value(session, std::move(command)));
  }
  std::int32_t clamp(const std::shared_ptr<HcropSession>& session, std::string name,
                     std::int32_t value) {
    return run(clamp_to_camera_range(session, std::move(name), value));
  }
  bool connected(const std::shared_ptr<HcropSession>& session) {
    return run([](auto session) -> asio::awaitable<bool> {
      auto connection = co_await session->connection.lock();
      co_return connection->has_value();
    }(session));
  }
};

TEST_F(HcropSessionTest, LogsInOpensTheSessionQueriesAndLogsOut) {
  HcropCameraOptions options;
  options.answers = {{"Irs:c", "i1695,8000"}, {"RGain:c", "i30,-30"}, {"BGain:c", "i-30,30"},
                     {"MPed:c", "!"},         {"Irs:?", "1800"},      {"Clip:?", "sClip01"},
                     {"Mode:?", "sshort"},    {"NdFil:?", "!"}};
  HcropCamera camera(options);
  auto session = session_for(camera);

  ASSERT_EQ(outcome(open(session)), "ok");

  const auto auth = expected_auth("op", "P2Realm", "secret", options.nonce);
  ASSERT_EQ(auth.size(), 32u) << "python3 is needed for the independent digest";
  const auto messages = camera.messages();
  ASSERT_GE(messages.size(), 3u);
  EXPECT_EQ(messages[0], "<P2Control><Login>op</Login></P2Control>");
  EXPECT_EQ(messages[1], "<P2Control><Auth>" + auth + "</Auth><Query Type=\"env\"/></P2Control>");
  EXPECT_EQ(messages[2], "<P2Control><Auth>" + auth +
                             "</Auth><SessionID></SessionID><CamCtl>$Connect:=On</CamCtl>"
                             "<CamCtl>$MyName:sRO_VoririzoZur</CamCtl></P2Control>");
  EXPECT_EQ(run([](auto session) -> asio::awaitable<std::string> {
              co_return *co_await session->model_name.lock();
            }(session)),
            "AG-CX350");

  // Ranges: Irs and BGain kept; a reversed range and a refused one are absent.
  EXPECT_EQ(clamp(session, "Irs", 9000), 8000);
  EXPECT_EQ(clamp(session, "Irs", 100), 1695);
  EXPECT_EQ(clamp(session, "BGain", 45), 30);
  EXPECT_EQ(clamp(session, "BGain", -31), -30);
  EXPECT_EQ(clamp(session, "RGain", 45), 45);
  EXPECT_EQ(clamp(session, "MPed", -99), -99);

  EXPECT_EQ(outcome(query(session, "$Irs:?")), "1800");
  EXPECT_EQ(outcome(query(session, "$Clip:?")), "Clip01");
  EXPECT_EQ(outcome(query(session, "$Mode:?")), "short");
  EXPECT_EQ(outcome(query(session, "$NdFil:?")), "error: NdFil: this camera has no such control");
  EXPECT_EQ(outcome(query(session, "$WBalSel:?")), "error: WBalSel: no answer");
  EXPECT_EQ(outcome(run(hcrop_send_camctl(session, "$ShtFix:+1"))), "ok");

  disconnect(session);
  EXPECT_FALSE(connected(session));
  ASSERT_TRUE(camera.wait_for([&] { return camera.closed_connections() == 1; }, 5s));
  const auto camctls = camera.camctls();
  ASSERT_GE(camctls.size(), 4u);
  // Every control after the open carries the auth and the camera's session id.
  for (std::size_t i = 2; i < camctls.size(); ++i) {
    EXPECT_EQ(camctls[i].auth, auth) << camctls[i].command;
    EXPECT_EQ(camctls[i].session_id, options.session_id) << camctls[i].command;
  }
  EXPECT_EQ(camctls[camctls.size() - 2].command, "$ShtFix:+1");
  EXPECT_EQ(camctls.back().command, "$Connect:=Off");
  EXPECT_EQ(outcome(run(hcrop_send_camctl(session, "$Irs:?"))), "Not connected");
}

TEST_F(HcropSessionTest, DigestFollowsTheChallenge) {
  struct Case {
    std::string name;
    std::optional<std::string> realm;
    bool close_nonce;
    std::string user;
    std::string used_realm, used_nonce;
  };
  const Case cases[] = {
      {"no realm pair", std::nullopt, true, "op", "MovieRemote", "c0ffee42"},
      {"empty realm", "", true, "op", "", "c0ffee42"},
      {"unclosed nonce", "P2Realm", false, "op", "P2Realm", ""},
      {"user name with markup", "P2Realm", true, "a<b>&c", "P2Realm", "c0ffee42"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HcropCameraOptions options;
    options.realm = c.realm;
    options.close_nonce = c.close_nonce;
    options.user_name = c.user;
    HcropCamera camera(options);
    auto session = session_for(camera, c.user);
    EXPECT_EQ(outcome(open(session)), "ok");
    const auto answers = camera.login_answers();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], expected_auth(c.user, c.used_realm, "secret", c.used_nonce));
    disconnect(session);
  }
  // The user name is escaped in the Login message only.
  HcropCameraOptions options;
  options.user_name = "a<b>&c";
  HcropCamera camera(options);
  auto session = session_for(camera, "a<b>&c");
  ASSERT_EQ(outcome(open(session)), "ok");
  EXPECT_EQ(camera.messages().front(), "<P2Control><Login>a&lt;b&gt;&amp;c</Login></P2Control>");
  disconnect(session);
}

TEST_F(HcropSessionTest, SilentCameraGetsThreeLoginsThenALogout) {
  HcropCameraOptions options;
  options.answer_login = false;
  HcropCamera camera(options);
  auto timing = quick_timing();
  timing.challenge = 100ms;
  auto session = session_for(camera, "op", "secret", timing);

  const auto started = Clock::now();
  EXPECT_EQ(outcome(open(session)),
            "The camera did not answer \u2014 another HC ROP client may still be connected");
  const auto attempt = timing.challenge + timing.retry_pause;
  EXPECT_GE(Clock::now() - started, 3 * attempt);

  const auto logins = camera.login_times();
  ASSERT_EQ(logins.size(), 3u);
  // The log-out may still be on its way to the stand-in.
  EXPECT_TRUE(camera.wait_for([&] { return !camera.camctls().empty(); }, 5s));
  const auto camctls = camera.camctls();
  ASSERT_EQ(camctls.size(), 1u);
  EXPECT_EQ(camctls[0].command, "$Connect:=Off");
  EXPECT_EQ(camera.messages().back(),
            "<P2Control><Auth></Auth><SessionID></SessionID><CamCtl>$Connect:=Off</CamCtl>"
            "</P2Control>");
  EXPECT_TRUE(camera.wait_for([&] { return camera.closed_connections() == 1; }, 5s));
  EXPECT_FALSE(connected(session));
}

// An open cancelled while it waits for the camera (a disconnect while the
// channel connects) leaves nothing connected: the camera's one client slot is
// free again.
TEST_F(HcropSessionTest, ACancelledOpenClosesItsConnection) {
  HcropCameraOptions options;
  options.answer_login = false;
  HcropCamera camera(options);
  auto timing = quick_timing();
  timing.challenge = 60s;  // only the cancellation ends the wait
  auto session = session_for(camera, "op", "secret", timing);
  auto opening = start(open_hcrop_session(session));
  ASSERT_TRUE(camera.wait_for([&] { return camera.login_times().size() == 1; }, 5s));
  cancel(opening);
  EXPECT_TRUE(camera.wait_for([&] { return camera.closed_connections() == 1; }, 5s));
  EXPECT_FALSE(connected(session));
}

TEST_F(HcropSessionTest, FailedOpensLogOutAndCloseTheConnection) {
  using Reply = HcropCameraOptions::SessionReply;
  struct Case {
    std::string name;
    HcropCameraOptions options;
    std::string password;
    std::string error;
  };
  HcropCameraOptions silent_login;
  silent_login.answer_auth = false;
  HcropCameraOptions refused;
  refused.session_reply = Reply::Error;
  HcropCameraOptions empty_id;
  empty_id.session_reply = Reply::EmptyId;
  const Case cases[] = {
      {"log-in not answered", silent_login, "secret", "The camera did not answer the login"},
      {"wrong password", {}, "wrong", "The camera rejected the user name or password"},
      {"session refused", refused, "secret", "The camera refused the session: Busy"},
      {"empty session id", empty_id, "secret", "The camera opened no session"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HcropCamera camera(c.options);
    auto timing = quick_timing();
    if (!c.options.answer_auth) timing.login_answer = 100ms;
    auto session = session_for(camera, "op", c.password, timing);
    EXPECT_EQ(outcome(open(session)), c.error);
    EXPECT_FALSE(connected(session));
    EXPECT_TRUE(camera.wait_for([&] { return camera.closed_connections() == 1; }, 5s));
    const auto camctls = camera.camctls();
    ASSERT_FALSE(camctls.empty());
    EXPECT_EQ(camctls.back().command, "$Connect:=Off");
  }
}

TEST_F(HcropSessionTest, ReplyWithSessionIdAndErrorOpensTheSession) {
  HcropCameraOptions options;
  options.session_reply = HcropCameraOptions::SessionReply::IdAndError;
  HcropCamera camera(options);
  auto session = session_for(camera);
  ASSERT_EQ(outcome(open(session)), "ok");
  EXPECT_EQ(outcome(run(hcrop_send_camctl(session, "$Irs:?"))), "ok");
  ASSERT_TRUE(camera.wait_for([&] { return camera.camctls().back().command == "$Irs:?"; }, 5s));
  EXPECT_EQ(camera.camctls().back().session_id, options.session_id);
  disconnect(session);
}

TEST_F(HcropSessionTest, SessionNeverOpenedAfterThreeAttempts) {
  HcropCameraOptions options;
  options.session_reply = HcropCameraOptions::SessionReply::Silent;
  HcropCamera camera(options);
  auto timing = quick_timing();
  timing.session_open = 100ms;
  auto session = session_for(camera, "op", "secret", timing);
  EXPECT_EQ(outcome(open(session)),
            "The camera logged this user in but opened no session \u2014 it serves one client at a "
            "time, so check nothing else (the HC ROP app, another desk) is connected");
  // The log-out may still be on its way to the stand-in.
  EXPECT_TRUE(camera.wait_for(
      [&] { return !camera.camctls().empty() && camera.camctls().back().command == "$Connect:=Off"; }, 5s));
  std::size_t opens = 0;
  for (const auto& camctl : camera.camctls()) opens += camctl.command == "$Connect:=On";
  EXPECT_EQ(opens, 3u);
  EXPECT_EQ(camera.camctls().back().command, "$Connect:=Off");
  EXPECT_TRUE(camera.wait_for([&] { return camera.closed_connections() == 1; }, 5s));
}

TEST_F(HcropSessionTest, SplitAndMergedRepliesWithLineEnds) {
  HcropCameraOptions options;
  options.split_replies = true;
  // Every reply comes after a line end and a notice in the same stream.
  options.before_reply = "\r\n<P2Control><Notice>hello</Notice></P2Control>\r\n";
  options.answers = {{"Irs:c", "i-30,30"}, {"Irs:?", "1800"}, {"Clip:?", "sCl\xC3\xA9p"}};
  HcropCamera camera(options);
  // A reply in small pieces takes a while; each unanswered range waits the
  // query's limit out.
  HcropTiming timing = quick_timing();
  timing.query = 1s;
  // The other ranges go unanswered.
  auto session = session_for(camera, "op", "secret", timing);
  ASSERT_EQ(outcome(open(session)), "ok");
  EXPECT_EQ(clamp(session, "Irs", 45), 30);
  EXPECT_EQ(outcome(query(session, "$Irs:?")), "1800");
  // A character split over reads arrives whole.
  EXPECT_EQ(outcome(query(session, "$Clip:?")), "Cl\xC3\xA9p");
  disconnect(session);
}

TEST_F(HcropSessionTest, ConnectFailures) {
  asio::io_context io;
  asio::ip::tcp::acceptor closed(io, {asio::ip::make_address("127.0.0.1"), 0});
  const auto refused_port = closed.local_endpoint().port();
  closed.close();
  auto refused = std::make_shared<HcropSession>("127.0.0.1", refused_port, "op", "secret");
  EXPECT_EQ(outcome(open(refused)), "Cannot reach 127.0.0.1:" + std::to_string(refused_port) +
                                        " \u2014 Connection refused");

  // A listener whose accept queue is full drops further connection requests.
  asio::ip::tcp::acceptor full(io);
  full.open(asio::ip::tcp::v4());
  full.bind({asio::ip::make_address("127.0.0.1"), 0});
  full.listen(0);
  const auto full_port = full.local_endpoint().port();
  // Connection requests started here (the context never runs) fill the queue.
  std::vector<asio::ip::tcp::socket> queued;
  for (int i = 0; i < 4; ++i)
    queued.emplace_back(io).async_connect({asio::ip::make_address("127.0.0.1"), full_port},
                                          [](const boost::system::error_code&) {});
  auto timing = quick_timing();
  timing.connect = 150ms;
  auto unanswered =
      std::make_shared<HcropSession>("127.0.0.1", full_port, "op", "secret", timing);
  const auto started = Clock::now();
  EXPECT_EQ(outcome(open(unanswered)), "No answer from 127.0.0.1:" + std::to_string(full_port));
  EXPECT_GE(Clock::now() - started, timing.connect);
  EXPECT_FALSE(connected(unanswered));
}

TEST_F(HcropSessionTest, AWriteThatTimesOutDropsTheConnection) {
  HcropCameraOptions options;
  options.stop_reading_after_session = true;
  HcropCamera camera(options);
  auto timing = quick_timing();
  timing.write = 150ms;
  auto session = session_for(camera, "op", "secret", timing);
  ASSERT_EQ(outcome(open(session)), "ok");

  // More than the socket buffers hold: the write cannot finish.
  const std::string huge(16 << 20, 'x');
  auto first =
      asio::co_spawn(runtime.executor(), hcrop_send_camctl(session, "$" + huge), asio::use_future);
  auto second =
      asio::co_spawn(runtime.executor(), hcrop_send_camctl(session, "$Irs:?"), asio::use_future);
  ASSERT_EQ(first.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(outcome(first.get()), "Lost the camera: timed out");
  // The other sender was not held for ever behind it.
  ASSERT_EQ(second.wait_for(10s), std::future_status::ready);
  second.get();
  // Part of the message went out: nothing may follow it on that connection.
  EXPECT_FALSE(connected(session));
  EXPECT_EQ(outcome(run(hcrop_send_camctl(session, "$Irs:?"))), "Not connected");
  disconnect(session);
}

// A disconnect cancels a write that a camera which stopped reading holds up:
// part of the message is on the wire, so the connection goes with the write,
// and the disconnect writes no log-out after it (nor waits the write limit).
TEST_F(HcropSessionTest, AWriteCutOffByItsCallersCancellationDropsTheConnection) {
  HcropCameraOptions options;
  options.stop_reading_after_session = true;
  HcropCamera camera(options);
  auto timing = quick_timing();
  timing.write = 60s;     // only the cancellation ends the write
  timing.keepalive = 1h;  // and only the writer takes the connection
  auto session = session_for(camera, "op", "secret", timing);
  ASSERT_EQ(outcome(open(session)), "ok");

  // More than the socket buffers hold: the write cannot finish.
  const std::string huge(16 << 20, 'x');
  auto writer = start(hcrop_write_message(session, huge));
  // The writer holds the connection from the write's start to its end.
  ASSERT_TRUE(test::eventually([&] { return !session->connection.try_lock().has_value(); }));
  cancel(writer);
  EXPECT_FALSE(connected(session));
  run(hcrop_disconnect(session), 10s);
  EXPECT_EQ(outcome(run(hcrop_send_camctl(session, "$Irs:?"))), "Not connected");
}

TEST_F(HcropSessionTest, KeepAliveEveryIntervalEndsWhenTheCameraIsGone) {
  HcropCamera camera;
  const auto timing = quick_timing();
  auto session = session_for(camera, "op", "secret", timing);
  ASSERT_EQ(outcome(open(session)), "ok");
  const auto keepalives = [&] {
    std::size_t count = 0;
    for (const auto& camctl : camera.camctls()) count += camctl.command == "$KpAlive:?";
    return count;
  };
  ASSERT_TRUE(camera.wait_for([&] { return keepalives() >= 2; }, 5s));
  EXPECT_EQ(camera.camctls().back().session_id, "5E55");

  // The camera goes away; queries fail, and once the system reports the
  // broken connection the keep-alive ends and lets go of the session.
  camera.drop_connections();
  EXPECT_FALSE(query(session, "$Irs:?").has_value());
  std::weak_ptr<HcropSession> watched = session;
  session.reset();
  const auto deadline = Clock::now() + 5s;
  while (!watched.expired() && Clock::now() < deadline) std::this_thread::sleep_for(5ms);
  EXPECT_TRUE(watched.expired());
}

TEST_F(HcropSessionTest, DisconnectWithoutConnectionDoesNothing) {
  HcropCamera camera;
  auto session = session_for(camera);
  disconnect(session);
  disconnect(session);
  EXPECT_FALSE(connected(session));
  EXPECT_EQ(camera.connections(), 0);
  EXPECT_EQ(outcome(query(session, "$Irs:?")), "error: Not connected");
  EXPECT_EQ(outcome(run(hcrop_write_message(session, "<P2Control></P2Control>"))), "Not connected");
}

TEST_F(HcropSessionTest, PortZeroMeansTheCamcorderPort) {
  EXPECT_EQ(HcropSession("cam", 0, "op", "pw").port, 49152);
  EXPECT_EQ(HcropSession("cam", 6000, "op", "pw").port, 6000);
}

}  // namespace
}  // namespace tavrin::transport

// Switching a Tail 2's card recording through its HTTP interface, against a
// stand-in camera.
#include "channel/readings/record_status_task.hpp"
#include "core/task_handle.hpp"
#include "integration/channel/executor_channel.hpp"
#include "peers/http_peer.hpp"
#include "peers/tail2_camera.hpp"
#include "support/eventually.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

// A namespace of its own: the enumerators brought in below stay in this file.
namespace tavrin::channel::recording_step_test {
namespace {

using desk::ProtocolKind;
using tavrin::test::CannedAnswer;
using tavrin::test::HttpPeer;
using tavrin::test::HttpPeerReply;
using tavrin::test::HttpPeerRequest;
using test::act;
using test::ChannelFixture;
using enum ActionType;

// A Tail 2 channel whose host, stored with blanks around it, names the
// stand-in camera; the camera answers with `answer`.
struct Tail2Channel {
  // Every request the peer receives gets the same canned answer. The camera member is declared
  // before channel, so it is built first and config(camera) can read its port.
  explicit Tail2Channel(CannedAnswer answer = {.body = "{}"})
      : camera([answer](const HttpPeerRequest&) { return tavrin::test::play(answer, {}); }), channel(config(camera)) {}

  static desk::ChannelConfig config(const HttpPeer& camera) {
    desk::ChannelConfig config;
    config.protocolKind = ProtocolKind::ObsbotTail2;
    // The address is wrapped in leading spaces and a trailing space and tab. The tests that expect
    // requests at the camera therefore rely on the channel trimming the host before it connects.
    config.host = "  127.0.0.1:" + std::to_string(camera.port()) + " \t";
    return config;
  }

  // Must stay declared before channel: members are initialised in declaration order, and the
  // channel's config is built from this peer's port.
  HttpPeer camera;
  ChannelFixture channel;
};

TEST(Tail2Recording, WithoutACardNothingIsAskedAndTheOperatorIsTold) {
  Tail2Channel tail2;
  // A card known to be absent. With it, a start is refused on the channel itself.
  test::change_state(tail2.channel, [](ChannelState& s) { s.card = CardStatus{.present = false, .secondsLeft = 0}; });
  test::execute(tail2.channel, act(SetRecording, true));
  // The refusal happens before any request, so the peer records nothing.
  EXPECT_TRUE(tail2.camera.requests().empty());
  const ChannelState state = tail2.channel.state();
  EXPECT_FALSE(state.isRecording);
  EXPECT_EQ(state.lastError, "There is no card in this camera.");
  // A refusal made locally is not a failed request, so the diagnostics counter stays at zero while
  // lastError and one publication carry the message.
  EXPECT_EQ(state.diagnostics.requestsFailed, 0u);
  ASSERT_EQ(tail2.channel.published().size(), 1u);
  EXPECT_EQ(tail2.channel.published().back().lastError, "There is no card in this camera.");
}

TEST(Tail2Recording, AnUnknownCardIsAskedAtTheTrimmedHostAndTheReadingHeld) {
  // The card is never set here, so the channel does not know whether one is present and asks the
  // camera anyway.
  Tail2Channel tail2;
  test::change_state(tail2.channel, [](ChannelState& s) { s.lastError = "earlier"; });
  const auto before = std::chrono::steady_clock::now();
  test::execute(tail2.channel, act(SetRecording, true));

  const auto requests = tail2.camera.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "PUT");
  EXPECT_EQ(requests[0].target, "/camera/sdk/record/control");
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
  EXPECT_EQ(requests[0].body, R"({"recording": "on"})");
  const ChannelState state = tail2.channel.state();
  EXPECT_TRUE(state.isRecording);
  // The streamed text is printed only when the expectation fails.
  EXPECT_EQ(state.lastError, "earlier") << "success leaves lastError alone";
  EXPECT_EQ(tail2.channel.published().size(), 1u);

  // The hold is read inside an awaitable that channel.run drives, not straight from the test
  // thread. at() throws if no Record hold was set, which fails the test.
  const auto hold = tail2.channel.run(
      [](std::shared_ptr<ChannelRuntime> runtime) -> boost::asio::awaitable<std::chrono::steady_clock::time_point> {
        co_return runtime->reading_control.holds.at(ReadingKind::Record);
      }(tail2.channel.runtime()));
  // The successful start holds the Record reading for at least three seconds from before the
  // press.
  EXPECT_GE(hold, before + std::chrono::seconds(3));
}

// The card is absent and the channel is recording. A stop still goes out, because only a start
// checks the card.
TEST(Tail2Recording, StoppingNeverLooksAtTheCard) {
  Tail2Channel tail2;
  test::change_state(tail2.channel, [](ChannelState& s) {
    s.card = CardStatus{.present = false, .secondsLeft = 0};
    s.isRecording = true;
  });
  test::execute(tail2.channel, act(SetRecording, false));
  const auto requests = tail2.camera.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].body, R"({"recording": "off"})");
  EXPECT_FALSE(tail2.channel.state().isRecording);
}

TEST(Tail2Recording, ARefusalTakesTheSwitchBackWithTheCameraReason) {
  struct Case {
    CannedAnswer answer;
    std::string error;
  };
  // Two refusals. A 409 whose JSON carries a detail puts that detail in parentheses; a 500 with a
  // body that is not JSON falls back to "no reason given".
  for (const Case& c :
       {Case{{.body = R"({"detail": "card is full"})", .status = 409},
             "The camera would not start recording (card is full)."},
        Case{{.body = "<html>", .status = 500}, "The camera would not start recording (no reason given)."}}) {
    Tail2Channel tail2(c.answer);
    test::execute(tail2.channel, act(SetRecording, true));
    const ChannelState state = tail2.channel.state();
    EXPECT_FALSE(state.isRecording);
    EXPECT_EQ(state.lastError, c.error);
    // A refusal is an answer from the camera, so requestsFailed stays zero. isRecording returns to
    // false and one publication shows it.
    EXPECT_EQ(state.diagnostics.requestsFailed, 0u);
    EXPECT_EQ(tail2.channel.published().size(), 1u);
  }
}

TEST(Tail2Recording, ACameraThatDoesNotAnswerIsNamedInLastError) {
  // The peer returns empty bytes, so no HTTP reply ever arrives.
  HttpPeer closed([](const HttpPeerRequest&) { return HttpPeerReply::bytes(""); });
  desk::ChannelConfig config = Tail2Channel::config(closed);
  ChannelFixture channel(config);
  test::execute(channel, act(SetRecording, true));
  const ChannelState state = channel.state();
  EXPECT_FALSE(state.isRecording);
  ASSERT_TRUE(state.lastError.has_value());
  // Only the prefix is fixed. The transport's reason follows in parentheses, and the full text is
  // printed if the check fails.
  EXPECT_TRUE(state.lastError->starts_with("The camera did not answer (")) << *state.lastError;
}

TEST(Tail2Recording, AStopWhileTheStartIsUnansweredGoesOutAfterItsAnswer) {
  using namespace std::chrono_literals;
  // The start is answered after one second and the stop at once. If the channel did not queue
  // them, the stop would reach the camera and be answered first.
  HttpPeer camera([](const HttpPeerRequest& request) {
    const bool start = request.body.find("\"on\"") != std::string::npos;
    return tavrin::test::play({.body = "{}", .delay = start ? 1s : 0ms}, {});
  });
  ChannelFixture channel(Tail2Channel::config(camera));
  // Handed to the channel one after the other, as two quick presses.
  auto start = enter_channel(channel.runtime(), execute_action(channel.runtime(), act(SetRecording, true)));
  // Both actions enter the channel before either is driven, so their order is set by entry, not by
  // the order of the run calls.
  auto stop = enter_channel(channel.runtime(), execute_action(channel.runtime(), act(SetRecording, false)));
  channel.run(std::move(start));
  channel.run(std::move(stop));

  const auto requests = camera.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].body, R"({"recording": "on"})");
  EXPECT_EQ(requests[1].body, R"({"recording": "off"})");
  ASSERT_TRUE(requests[0].answered.has_value());
  // The stop may arrive only once the start's answer has gone out.
  EXPECT_GE(requests[1].arrived, *requests[0].answered) << "the stop overtook the start";
  EXPECT_FALSE(channel.state().isRecording);
  // Both the state and the last publication end on the stop.
  EXPECT_FALSE(channel.published().back().isRecording);
}

// An action handed to the channel and left running, as a press whose answer
// the operator does not wait for.
std::future<void> press(ChannelFixture& channel, Action action) {
  auto entry = enter_channel(channel.runtime(), execute_action(channel.runtime(), std::move(action)));
  return boost::asio::co_spawn(channel.executor(), std::move(entry), boost::asio::use_future);
}

// Request bodies in arrival order, so one vector comparison checks both the content and the order.
std::vector<std::string> bodies(const std::vector<HttpPeerRequest>& requests) {
  std::vector<std::string> out;
  for (const auto& request : requests) out.push_back(request.body);
  return out;
}

// Camera A holds its answer to the start, which refuses; the operator
// switches stop meanwhile and then moves the channel to camera B. The stop
// still reaches A, after the start's answer; B hears nothing; and nothing of
// A's answers reaches the channel that now speaks to B: they are logged.
TEST(Tail2Recording, AQueuedStopGoesToTheCameraOfItsSwitchAfterTheChannelMovedOn) {
  using namespace std::chrono_literals;
  // A answers the start once the test lets it (on the peer's one thread, which
  // nothing else needs meanwhile), and always before it goes.
  std::promise<void> answer_start;
  // The gate is shared, so the handler's copy stays valid however long it waits.
  std::shared_future<void> start_answered = answer_start.get_future().share();
  HttpPeer camera_a([start_answered](const HttpPeerRequest& request) {
    // Only the start waits at the gate. The stop and anything else are answered at once.
    if (request.body.find("\"on\"") == std::string::npos) return tavrin::test::play({.body = "{}"}, {});
    start_answered.wait();
    // Once released, the start is refused with a detail the channel should turn into a reason.
    return tavrin::test::play({.body = R"({"detail": "card is full"})", .status = 409}, {});
  });
  // Releases the gate even when an ASSERT returns early. It is declared after camera_a, so it is
  // destroyed first and the blocked handler is let go before the peer is torn down.
  struct Release {
    std::promise<void>& answer;
    bool done = false;
    void now() {
      // std::exchange makes now() run once. A second set_value on the promise would throw
      // std::future_error.
      if (!std::exchange(done, true)) answer.set_value();
    }
    ~Release() { now(); }
  } release{answer_start};
  HttpPeer camera_b([](const HttpPeerRequest&) { return tavrin::test::play({.body = "{}"}, {}); });
  // The 20 s recording request limit outlasts every wait in this test, so the held start is not
  // given up on before release.
  ChannelFixture channel(Tail2Channel::config(camera_a), 2, {.recording = {.request = 20s}});

  // Captures stderr, where the channel's lines about the old camera's answers are checked
  // afterwards.
  testing::internal::CaptureStderr();
  auto start = press(channel, act(SetRecording, true));
  // Waits until the start is at camera A and unanswered, so the stop queues behind it.
  ASSERT_TRUE(tavrin::test::eventually([&] { return camera_a.requests().size() == 1; }));
  auto stop = press(channel, act(SetRecording, false));
  // The stop shows in the state before any camera answers it.
  ASSERT_TRUE(tavrin::test::eventually([&] { return !channel.state().isRecording; }));
  // The host moves to camera B while A still holds the start.
  channel.run(post_config_edit(channel.runtime(), [&camera_b](desk::ChannelConfig& config) {
    config.host = Tail2Channel::config(camera_b).host;
  }));
  // A's refusal of the start now comes back to a channel that speaks to B.
  release.now();
  ASSERT_EQ(start.wait_for(10s), std::future_status::ready);
  ASSERT_EQ(stop.wait_for(10s), std::future_status::ready);
  const std::string logged = testing::internal::GetCapturedStderr();

  const auto requests = camera_a.requests();
  EXPECT_EQ(bodies(requests), (std::vector<std::string>{R"({"recording": "on"})", R"({"recording": "off"})"}));
  ASSERT_EQ(requests.size(), 2u);
  ASSERT_TRUE(requests[0].answered.has_value());
  EXPECT_GE(requests[1].arrived, *requests[0].answered) << "the stop overtook the start";
  EXPECT_TRUE(camera_b.requests().empty());
  const ChannelState state = channel.state();
  EXPECT_FALSE(state.isRecording);
  // A's refusal is logged, not shown, so lastError stays empty. The streamed value is read only
  // when the expectation fails, which means it is set.
  EXPECT_FALSE(state.lastError.has_value()) << *state.lastError;
  const std::string a = "127.0.0.1:" + std::to_string(camera_a.port());
  // Both outcomes from A are logged against A's host, which is built here without the blanks.
  EXPECT_NE(logged.find("Channel 3 moved on from " + a +
                        ": its recording start failed (The camera would not start recording (card is full).)"),
            std::string::npos)
      << logged;
  EXPECT_NE(logged.find("Channel 3 moved on from " + a + ": its recording stop went through"), std::string::npos)
      << logged;
}

// A recording camera holds its answer to a stop for longer than the hold; the
// operator switches start meanwhile. The camera's report that it stopped,
// taken while the start waits its turn, neither overrides the switch nor
// counts as a recording that stopped unexpectedly.
TEST(Tail2Recording, AStartQueuedBehindASlowStopKeepsItsSwitchAndRaisesNoAlarm) {
  using namespace std::chrono_literals;
  // The hold used below. The sleep later is measured against it.
  constexpr auto kHold = 300ms;
  const std::string path = "/camera/sdk/record/control";
  tavrin::test::Tail2Camera camera;
  desk::ChannelConfig config;
  config.protocolKind = ProtocolKind::ObsbotTail2;
  config.host = camera.host();
  ChannelFixture channel(config, 2, {.recording = {.request = 10s, .hold = kHold}});
  // The camera's status reports, ended before the channel's runtime stops.
  struct StatusTask {
    ChannelFixture& channel;
    core::TaskHandle task;
    ~StatusTask() {
      task.abort();
      channel.run(task.ended());
    }
  } status{channel, core::TaskHandle::spawn(channel.executor(), run_record_status_task(camera.host(), channel.runtime()))};
  // Waits until the newest publication carries the given record seconds, which shows a status
  // report was taken in.
  const auto published_seconds = [&](std::uint32_t seconds) {
    return tavrin::test::eventually([&] {
      const auto published = channel.published();
      return !published.empty() && published.back().recordSeconds == seconds;
    });
  };
  // Reports can only be sent once the status task has opened its socket.
  ASSERT_TRUE(camera.wait_for([&] { return camera.sockets_opened() >= 1; }));
  // A report that the camera records sets isRecording with no switch at all.
  camera.send(R"({"rec": true, "rec_time": 4})");
  ASSERT_TRUE(published_seconds(4));
  ASSERT_TRUE(channel.state().isRecording);

  // The stop's PUT is answered only after 4 s, far past the 300 ms hold.
  camera.answer("PUT", path, {.body = R"({"code":0})", .delay = 4s});
  auto stop = press(channel, act(SetRecording, false));
  ASSERT_TRUE(camera.wait_for([&] { return camera.count("PUT", path) == 1; }));
  // The time the stop reached the camera, from which the hold is counted.
  const auto stop_arrived = camera.requests().back().arrived;
  // The next PUT, which is the queued start, is answered at once.
  camera.answer("PUT", path, {.body = R"({"code":0})"});
  // Publications from this index on come after the start press.
  const std::size_t before_start = channel.published().size();
  auto start = press(channel, act(SetRecording, true));
  // The start shows in the state right away while it waits behind the stop.
  ASSERT_TRUE(tavrin::test::eventually([&] { return channel.state().isRecording; }));

  // Past the hold since the stop's request started, while the start waits.
  std::this_thread::sleep_until(stop_arrived + kHold + 100ms);
  // The camera's own report that it stopped, taken in during that wait.
  camera.send(R"({"rec": false, "rec_time": 5})");
  ASSERT_TRUE(published_seconds(5));
  ASSERT_EQ(stop.wait_for(10s), std::future_status::ready);
  ASSERT_EQ(start.wait_for(10s), std::future_status::ready);

  // The report is not taken as a recording that stopped unexpectedly.
  EXPECT_TRUE(channel.stopped_recording().empty());
  const auto published = channel.published();
  // Every publication after the start press still shows recording.
  for (std::size_t i = before_start; i < published.size(); ++i)
    EXPECT_TRUE(published[i].isRecording) << "publication " << i;
  EXPECT_TRUE(channel.state().isRecording);
  // The camera's requests also include the status task's traffic.
  const auto requests = camera.requests();
  // Collects only the switch requests, in the order they reached the camera.
  std::vector<std::string> switches;
  for (const auto& request : requests)
    if (request.target == path) switches.push_back(request.body);
  // The camera received the stop first and then the start.
  EXPECT_EQ(switches, (std::vector<std::string>{R"({"recording": "off"})", R"({"recording": "on"})"}));
}

}  // namespace
}  // namespace tavrin::channel::recording_step_test

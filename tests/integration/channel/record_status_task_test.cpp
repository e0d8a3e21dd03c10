// The record-status task against a stand-in Tail 2: its status socket as a
// few conversations, and its card questions.
#include "channel/readings/record_status_task.hpp"
#include "core/task_handle.hpp"
#include "peers/tail2_camera.hpp"
#include "support/eventually.hpp"
#include "unit/channel/channel_fixture.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace tavrin::camera {
namespace {

using namespace std::chrono_literals;
using channel::CardStatus;
using channel::ChannelState;
using channel::run_record_status_task;
using channel::test::ChannelFixture;
using test::Tail2Camera;

using test::kSettingInfo;

// A Tail 2 channel whose record-status task runs against the stand-in.
struct Tail2Channel {
  // Builds the camera and the channel first, since members are made in declaration order, then
  // spawns the task on the channel's executor.
  explicit Tail2Channel(channel::RecordStatusTiming timing = {}) : channel({}, 2, {.record_status = timing}) {
    task = core::TaskHandle::spawn(channel.executor(), run_record_status_task(camera.host(), channel.runtime()));
  }
  // Ended before the channel's runtime stops, which would leave it waiting.
  ~Tail2Channel() {
    // Aborting only asks the task to stop; waiting on ended() on the channel's executor makes sure
    // it has finished.
    task.abort();
    channel.run(task.ended());
  }

  // Waits until the state published last satisfies `done`; that state.
  template <typename Done>
  ChannelState published_until(Done done) {
    // Remembers the matching state inside the poll; on a time-out the failed EXPECT is reported
    // and a default state is returned.
    std::optional<ChannelState> found;
    EXPECT_TRUE(test::eventually(
        [&] {
          const auto published = channel.published();
          if (!published.empty() && done(published.back())) found = published.back();
          return found.has_value();
        },
        20s));
    return found.value_or(ChannelState{});
  }
  // Waits until the channel has published `count` states.
  void wait_for_publications(std::size_t count) {
    EXPECT_TRUE(test::eventually([&] { return channel.published().size() >= count; }, 20s));
  }
  // Counts sockets opened so far, including ones already closed.
  bool wait_for_sockets(std::size_t count) {
    return camera.wait_for([&] { return camera.sockets_opened() >= count; });
  }

  // Declared before channel and task, so the camera is destroyed after both.
  Tail2Camera camera;
  ChannelFixture channel;
  core::TaskHandle task;
};

TEST(RecordStatusTask, EachStatusMessageIsStoredAndPublished) {
  Tail2Channel tail2;
  ASSERT_TRUE(tail2.wait_for_sockets(1));
  tail2.wait_for_publications(1);
  EXPECT_EQ(tail2.channel.published().front().card, (CardStatus{true, 3600}));

  tail2.camera.send(R"({"rec": true, "rec_time": 12})");
  ChannelState state = tail2.published_until([](const ChannelState& s) { return s.recordSeconds == 12; });
  EXPECT_TRUE(state.isRecording);

  // Skipped: no bool "rec" or no JSON object at all.
  for (const char* skipped : {R"({"rec": "yes", "rec_time": 1})", R"({"rec_time": 2})", "[true]", "rec", ""})
    tail2.camera.send(skipped);
  const std::size_t before = tail2.channel.published().size();
  tail2.camera.send(R"({"rec": true, "rec_time": -3})");
  state = tail2.published_until([](const ChannelState& s) { return s.recordSeconds == 0; });
  EXPECT_TRUE(state.isRecording);
  // The five skipped messages published nothing: only the one valid message since before added a
  // state, and its negative seconds became 0.
  EXPECT_EQ(tail2.channel.published().size(), before + 1);

  // Binary messages are read as UTF-8, an invalid byte replaced.
  tail2.camera.send("{\"rec\": true, \"rec_time\": 4294967301, \"name\": \"\xff\"}", true);
  tail2.published_until([](const ChannelState& s) { return s.recordSeconds == 5; });

  tail2.camera.send(R"({"rec": false, "rec_time": 0})");
  tail2.camera.send(R"({"rec": false, "rec_time": 0, "again": 1})");
  // before + 4: the message with -3, the binary message and the two stop messages each publish.
  tail2.wait_for_publications(before + 4);
  EXPECT_FALSE(tail2.channel.state().isRecording);
  // Two messages with "rec" false report a single stop, given with the channel's index.
  EXPECT_EQ(tail2.channel.stopped_recording(), std::vector<std::size_t>{tail2.channel.runtime()->index});
  EXPECT_FALSE(tail2.channel.state().lastError.has_value());
  // The task changes recording fields only; the channel's status stays offline and no error is
  // set.
  EXPECT_EQ(tail2.channel.state().status, channel::ChannelStatus::Offline);
}

TEST(RecordStatusTask, WhileTheOperatorSwitchesRecordingOnlyTheSecondsMove) {
  Tail2Channel tail2;
  tail2.channel.run([](std::shared_ptr<channel::ChannelRuntime> runtime) -> boost::asio::awaitable<void> {
    runtime->state.isRecording = true;
    // A hold on Record lasting a minute keeps the operator's recording flag over the camera's.
    runtime->reading_control.holds[channel::ReadingKind::Record] = std::chrono::steady_clock::now() + 1min;
    co_return;
  }(tail2.channel.runtime()));
  ASSERT_TRUE(tail2.wait_for_sockets(1));
  tail2.camera.send(R"({"rec": false, "rec_time": 7})");
  const ChannelState state = tail2.published_until([](const ChannelState& s) { return s.recordSeconds == 7; });
  EXPECT_TRUE(state.isRecording);
  // With the flag held, "rec" false reports no stop.
  EXPECT_TRUE(tail2.channel.stopped_recording().empty());
}

TEST(RecordStatusTask, MessagesReReadTheCardOnceTheReReadTimeHasPassed) {
  constexpr auto kReread = 1500ms;
  Tail2Channel tail2({.card_reread = kReread});
  ASSERT_TRUE(tail2.wait_for_sockets(1));
  const auto connected = std::chrono::steady_clock::now();
  tail2.camera.send(R"({"rec": false, "rec_time": 1})");
  tail2.camera.send(R"({"rec": false, "rec_time": 2})");
  tail2.published_until([](const ChannelState& s) { return s.recordSeconds == 2; });
  // The card is asked once before the socket opens; messages inside the re-read time do not ask
  // again.
  EXPECT_EQ(tail2.camera.count("GET", kSettingInfo), 1u);

  // Sleeps past the re-read time counted from the connect, with 300ms to spare.
  std::this_thread::sleep_until(connected + kReread + 300ms);
  tail2.camera.answer("GET", kSettingInfo, {.body = R"({"sdcard":{"status":1,"total":64,"avail_time":50}})"});
  tail2.camera.send(R"({"rec": false, "rec_time": 3})");
  // The first message after the re-read time asks for the card again, and its state carries both
  // the new card and that message's seconds.
  EXPECT_EQ(tail2.published_until([](const ChannelState& s) { return s.card && s.card->secondsLeft == 50; }).recordSeconds,
            3u);
  const auto reread = std::chrono::steady_clock::now();
  tail2.camera.send(R"({"rec": false, "rec_time": 4})");
  tail2.camera.send(R"({"rec": false, "rec_time": 5})");
  tail2.published_until([](const ChannelState& s) { return s.recordSeconds == 5; });
  EXPECT_EQ(tail2.camera.count("GET", kSettingInfo), 2u);

  // The next re-read time counts from the last card read, not from the connect.
  std::this_thread::sleep_until(reread + kReread + 300ms);
  tail2.camera.send(R"({"rec": false, "rec_time": 6})");
  EXPECT_TRUE(tail2.camera.wait_for([&] { return tail2.camera.count("GET", kSettingInfo) == 3; }));
  // Card re-reads do not reopen the status socket.
  EXPECT_EQ(tail2.camera.sockets_opened(), 1u);
}

TEST(RecordStatusTask, ASocketThatEndsIsOpenedAgainAfterTheCardIsAsked) {
  struct Case {
    const char* what;
    std::vector<Tail2Camera::SocketMessage> greeting;
    bool then_close;
  };
  // One socket ends at once; the other gets a message of 2 << 20 spaces plus "{}" and ends without
  // a close from the camera.
  const Case cases[] = {
      {"closed at once", {}, true},
      {"a message past the size limit", {{std::string(2 << 20, ' ') + "{}", false}}, false},
  };
  for (const Case& c : cases) {
    Tail2Camera camera;
    // A short retry so three sockets open quickly.
    ChannelFixture channel({}, 2, {.record_status = {.retry = 50ms}});
    camera.greet_sockets(c.greeting, c.then_close);
    auto task = core::TaskHandle::spawn(channel.executor(), run_record_status_task(camera.host(), channel.runtime()));
    ASSERT_TRUE(camera.wait_for([&] { return camera.sockets_opened() >= 1; })) << c.what;
    // Later questions go unanswered: the card keeps its reading.
    camera.answer("GET", kSettingInfo, {.body = "", .status = 500});
    ASSERT_TRUE(camera.wait_for([&] { return camera.sockets_opened() >= 3; })) << c.what;
    task.abort();
    channel.run(task.ended());
    std::vector<std::string> rounds;
    for (const auto& request : camera.requests()) rounds.push_back(request.target);
    // Keeps only the first six requests, three rounds of a card question followed by a socket.
    rounds.resize(6);
    EXPECT_EQ(rounds, (std::vector<std::string>{kSettingInfo, "/ws/", kSettingInfo, "/ws/", kSettingInfo, "/ws/"}))
        << c.what;
    // The failed card questions leave the card from the first answer in place.
    EXPECT_EQ(channel.state().card, (CardStatus{true, 3600})) << c.what;
  }
}

}  // namespace
}  // namespace tavrin::camera

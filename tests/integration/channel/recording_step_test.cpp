// Switching a Tail 2's card recording through its HTTP interface, against a
// stand-in camera.
#include "integration/channel/executor_channel.hpp"
#include "peers/http_peer.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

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
  explicit Tail2Channel(CannedAnswer answer = {.body = "{}"})
      : camera([answer](const HttpPeerRequest&) { return tavrin::test::play(answer, {}); }), channel(config(camera)) {}

  static desk::ChannelConfig config(const HttpPeer& camera) {
    desk::ChannelConfig config;
    config.protocolKind = ProtocolKind::ObsbotTail2;
    config.host = "  127.0.0.1:" + std::to_string(camera.port()) + " \t";
    return config;
  }

  HttpPeer camera;
  ChannelFixture channel;
};

TEST(Tail2Recording, WithoutACardNothingIsAskedAndTheOperatorIsTold) {
  Tail2Channel tail2;
  test::change_state(tail2.channel, [](ChannelState& s) { s.card = CardStatus{.present = false, .secondsLeft = 0}; });
  test::execute(tail2.channel, act(SetRecording, true));
  EXPECT_TRUE(tail2.camera.requests().empty());
  const ChannelState state = tail2.channel.state();
  EXPECT_FALSE(state.isRecording);
  EXPECT_EQ(state.lastError, "There is no card in this camera.");
  EXPECT_EQ(state.diagnostics.requestsFailed, 0u);
  ASSERT_EQ(tail2.channel.published().size(), 1u);
  EXPECT_EQ(tail2.channel.published().back().lastError, "There is no card in this camera.");
}

TEST(Tail2Recording, AnUnknownCardIsAskedAtTheTrimmedHostAndTheReadingHeld) {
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
  EXPECT_EQ(state.lastError, "earlier") << "success leaves lastError alone";
  EXPECT_EQ(tail2.channel.published().size(), 1u);

  const auto hold = tail2.channel.run(
      [](std::shared_ptr<ChannelRuntime> runtime) -> boost::asio::awaitable<std::chrono::steady_clock::time_point> {
        co_return runtime->reading_control.holds.at(ReadingKind::Record);
      }(tail2.channel.runtime()));
  EXPECT_GE(hold, before + std::chrono::seconds(3));
}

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
  for (const Case& c :
       {Case{{.body = R"({"detail": "card is full"})", .status = 409},
             "The camera would not start recording (card is full)."},
        Case{{.body = "<html>", .status = 500}, "The camera would not start recording (no reason given)."}}) {
    Tail2Channel tail2(c.answer);
    test::execute(tail2.channel, act(SetRecording, true));
    const ChannelState state = tail2.channel.state();
    EXPECT_FALSE(state.isRecording);
    EXPECT_EQ(state.lastError, c.error);
    EXPECT_EQ(state.diagnostics.requestsFailed, 0u);
    EXPECT_EQ(tail2.channel.published().size(), 1u);
  }
}

TEST(Tail2Recording, ACameraThatDoesNotAnswerIsNamedInLastError) {
  HttpPeer closed([](const HttpPeerRequest&) { return HttpPeerReply::bytes(""); });
  desk::ChannelConfig config = Tail2Channel::config(closed);
  ChannelFixture channel(config);
  test::execute(channel, act(SetRecording, true));
  const ChannelState state = channel.state();
  EXPECT_FALSE(state.isRecording);
  ASSERT_TRUE(state.lastError.has_value());
  EXPECT_TRUE(state.lastError->starts_with("The camera did not answer (")) << *state.lastError;
}

TEST(Tail2Recording, AStopWhileTheStartIsUnansweredGoesOutAfterItsAnswer) {
  using namespace std::chrono_literals;
  HttpPeer camera([](const HttpPeerRequest& request) {
    const bool start = request.body.find("\"on\"") != std::string::npos;
    return tavrin::test::play({.body = "{}", .delay = start ? 1s : 0ms}, {});
  });
  ChannelFixture channel(Tail2Channel::config(camera));
  // Handed to the channel one after the other, as two quick presses.
  auto start = enter_channel(channel.runtime(), execute_action(channel.runtime(), act(SetRecording, true)));
  auto stop = enter_channel(channel.runtime(), execute_action(channel.runtime(), act(SetRecording, false)));
  channel.run(std::move(start));
  channel.run(std::move(stop));

  const auto requests = camera.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].body, R"({"recording": "on"})");
  EXPECT_EQ(requests[1].body, R"({"recording": "off"})");
  ASSERT_TRUE(requests[0].answered.has_value());
  EXPECT_GE(requests[1].arrived, *requests[0].answered) << "the stop overtook the start";
  EXPECT_FALSE(channel.state().isRecording);
  EXPECT_FALSE(channel.published().back().isRecording);
}

}  // namespace
}  // namespace tavrin::channel::recording_step_test

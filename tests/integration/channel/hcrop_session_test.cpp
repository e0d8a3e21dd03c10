/*
 * Integration tests for the Panasonic HC-ROP camcorder link, against a test camera that records
 * every camera control it receives. Sessions opened through connect_channel_session are checked
 * for login, for the polling rounds over hcrop_polled_settings, for how replies become
 * ChannelState, and for log-out. They are also checked for giving up after three silent rounds,
 * for reporting a failed open, and for finishing a disconnect while the camera has stopped
 * reading. The HcropActions fixture instead opens a transport session directly, records how many
 * controls the opening sent, and checks each action's control, the order of controls,
 * publications, and reading suppression.
 */
#include "channel/channel.hpp"
#include "channel/hcrop/hcrop_readings.hpp"
#include "channel/planning/action_executor.hpp"
#include "channel/runtime/channel_session.hpp"
#include "channel/runtime/state_publication.hpp"
#include "integration/channel/channel_camera_fixture.hpp"
#include "peers/hcrop_camera.hpp"
#include "transport/hcrop/hcrop_session.hpp"

#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <gtest/gtest.h>

#include <algorithm>

namespace tavrin::channel {
namespace {

using namespace std::chrono_literals;
using tavrin::test::eventually;
using tavrin::test::HcropCamera;
using tavrin::test::HcropCameraOptions;
using test::ChannelFixture;
using test::has_published;
using test::quick_channel_timing;

// The host has blanks around it and the user name a blank and a newline. The tests below still
// reach and log in to the camera with this config.
desk::ChannelConfig camcorder(const std::string& host, std::uint16_t port) {
  desk::ChannelConfig config;
  config.isEnabled = true;
  config.protocolKind = desk::ProtocolKind::PanasonicHcRop;
  config.host = " " + host + " ";
  config.port = port;
  config.username = " op\n";
  config.password = "secret";
  return config;
}

// The camera controls that arrived after the first `skip`.
std::vector<std::string> commands(const HcropCamera& camera, std::size_t skip = 0) {
  std::vector<std::string> out;
  const auto all = camera.camctls();
  for (std::size_t i = skip; i < all.size(); ++i) out.push_back(all[i].command);
  return out;
}

// Counts one exact control among everything the camera received, opening included.
std::size_t count_of(const HcropCamera& camera, const std::string& command) {
  const auto all = commands(camera);
  return static_cast<std::size_t>(std::count(all.begin(), all.end(), command));
}

bool has_hcrop_session(ChannelFixture& channel) {
  return channel.run([](std::shared_ptr<ChannelRuntime> runtime) -> boost::asio::awaitable<bool> {
    co_return static_cast<bool>(runtime->hcrop_session);
  }(channel.runtime()));
}

// One poll round as the camera sees it: each polled setting turned into a "$name:?" query, in
// order.
std::vector<std::string> polled_queries() {
  std::vector<std::string> out;
  for (auto setting : hcrop_polled_settings) out.push_back("$" + std::string(setting) + ":?");
  return out;
}

TEST(HcropSession, PortZeroReachesTheCamcorderAndPollsTheEightSettingsInOrder) {
  HcropCameraOptions options;
  options.address = "127.0.0.62";
  options.port = 49152;
  options.answers.insert({{"Irs:?", "2400"}, {"AIrsSw:?", "Off"}, {"WBalSel:?", "VAR"}, {"AFcSw:?", "On"},
                          {"NdFil:?", "1/4"}});
  HcropCamera camera(options);
  // The config says port 0 while the camera listens on 49152, and the session still reaches it.
  ChannelFixture channel(camcorder(options.address, 0), 3, quick_channel_timing());
  channel.run(connect_channel_session(channel.runtime()));
  // Waits for NdFil to be asked twice and for at least two replies before disconnecting.
  ASSERT_TRUE(eventually([&] { return count_of(camera, "$NdFil:?") >= 2; }));
  ASSERT_TRUE(eventually([&] { return channel.state().diagnostics.repliesReceived >= 2; }));
  EXPECT_TRUE(has_hcrop_session(channel));
  channel.run(disconnect_channel_session(channel.runtime()));

  // The opening's own controls come first; then the rounds, each in order.
  auto sent = commands(camera);
  auto first = std::find(sent.begin(), sent.end(), "$Irs:?");
  ASSERT_NE(first, sent.end());
  const auto round = polled_queries();
  std::vector<std::string> expected;
  for (int i = 0; i < 2; ++i) expected.insert(expected.end(), round.begin(), round.end());
  // Two rounds of eight queries give the 16 controls counted from the first "$Irs:?", which must
  // open each round.
  ASSERT_GE(sent.end() - first, 16);
  EXPECT_EQ(std::vector(first, first + 16), expected);
  EXPECT_TRUE(eventually([&] { return commands(camera).back() == "$Connect:=Off"; })) << "a disconnect logs out";
  EXPECT_EQ(camera.login_answers().size(), 1u);

  // Replies become state. Irs 2400 sets the iris, AIrsSw Off sets manual exposure, and AFcSw On
  // sets automatic focus. WBalSel and NdFil appear as feedback text.
  const ChannelState state = channel.state();
  EXPECT_EQ(state.iris, 2400);
  EXPECT_FALSE(state.exposureAuto);
  EXPECT_TRUE(state.focusAuto);
  EXPECT_EQ(state.diagnostics.feedback.at("White balance"), "VAR");
  EXPECT_EQ(state.diagnostics.feedback.at("ND position"), "1/4");
  EXPECT_EQ(state.diagnostics.feedback.at("Model"), "AG-CX350");
  EXPECT_TRUE(state.diagnostics.lastReplyAt.has_value());
  EXPECT_EQ(state.status, ChannelStatus::Offline);
}

TEST(HcropSession, ThreeSilentRoundsLogOutAndRetry) {
  HcropCamera camera;  // answers none of the polled settings
  auto timing = quick_channel_timing();
  // With no answers, each query costs 60ms before the round moves on.
  timing.hcrop.link.query = 60ms;  // each query waits out its limit
  ChannelFixture channel(camcorder("127.0.0.1", camera.port()), 3, timing);
  channel.run(connect_channel_session(channel.runtime()));
  ASSERT_TRUE(eventually([&] { return has_published(channel, ChannelStatus::Failed, "No reply"); }));
  EXPECT_FALSE(has_hcrop_session(channel));
  // The log-out may still be on its way to the camera.
  ASSERT_TRUE(eventually([&] { return count_of(camera, "$Connect:=Off") >= 1; }));
  auto sent = commands(camera);
  auto first = std::find(sent.begin(), sent.end(), "$Irs:?");
  ASSERT_NE(first, sent.end());
  const auto round = polled_queries();
  std::vector<std::string> expected;
  for (int i = 0; i < 3; ++i) expected.insert(expected.end(), round.begin(), round.end());
  expected.push_back("$Connect:=Off");
  // Three unanswered rounds of eight, 24 queries, plus the log-out make the 25 controls compared.
  ASSERT_GE(sent.end() - first, 25);
  EXPECT_EQ(std::vector(first, first + 25), expected);
  EXPECT_TRUE(has_published(channel, ChannelStatus::Online));
  EXPECT_EQ(channel.state().diagnostics.repliesReceived, 0u);
  // The retry logs in again after the back-off.
  ASSERT_TRUE(eventually([&] { return camera.login_answers().size() >= 2; }));
  channel.run(disconnect_channel_session(channel.runtime()));
}

TEST(HcropSession, AFailedOpenReportsItsText) {
  HcropCameraOptions options;
  options.session_reply = HcropCameraOptions::SessionReply::Error;
  HcropCamera camera(options);
  ChannelFixture channel(camcorder("127.0.0.1", camera.port()), 3, quick_channel_timing());
  channel.run(connect_channel_session(channel.runtime()));
  ASSERT_TRUE(eventually([&] { return channel.state().status == ChannelStatus::Failed; }));
  channel.run(disconnect_channel_session(channel.runtime()));
  EXPECT_FALSE(has_published(channel, ChannelStatus::Online));
  EXPECT_FALSE(channel.state().lastError.value_or("").empty());
}

// Fills the connection's send buffer towards a camera that no longer reads,
// so that the next write waits for ever.
boost::asio::awaitable<void> fill_send_buffer(std::shared_ptr<transport::HcropSession> session) {
  // Writes 64 KiB blocks without blocking until the first error, the full buffer. Blocking mode is
  // then restored, so the session's next write waits indefinitely.
  auto connection = co_await session->connection.lock();
  auto& socket = *(*connection)->writer;
  socket.non_blocking(true);
  const std::string block(64 * 1024, 'x');
  boost::system::error_code error;
  while (!error) socket.write_some(boost::asio::buffer(block), error);
  socket.non_blocking(false);
}

TEST(HcropSession, AStalledCameraStillLetsADisconnectFinish) {
  HcropCameraOptions options;
  options.stop_reading_after_session = true;
  HcropCamera camera(options);
  auto timing = quick_channel_timing();
  // A ten-minute write limit means only the disconnect's own bound can end the log-out in time.
  timing.hcrop.link.write = std::chrono::minutes(10);
  ChannelFixture channel(camcorder("127.0.0.1", camera.port()), 3, timing);
  channel.run(connect_channel_session(channel.runtime()));
  ASSERT_TRUE(eventually([&] { return has_hcrop_session(channel); }));
  auto session = channel.run([](std::shared_ptr<ChannelRuntime> runtime)
                                 -> boost::asio::awaitable<std::shared_ptr<transport::HcropSession>> {
    co_return runtime->hcrop_session;
  }(channel.runtime()));
  channel.run(fill_send_buffer(session));

  // Without the bound the log-out would wait for the ten-minute write limit
  // and the run below would fail on its own limit.
  tavrin::test::run_async(channel.executor(), disconnect_channel_session(channel.runtime()), std::chrono::seconds(20));
  EXPECT_EQ(channel.state().status, ChannelStatus::Offline);
  EXPECT_FALSE(has_hcrop_session(channel));
  const bool connected = channel.run([](std::shared_ptr<transport::HcropSession> session)
                                         -> boost::asio::awaitable<bool> {
    // After the disconnect the session's connection slot is empty.
    co_return (*co_await session->connection.lock()).has_value();
  }(session));
  EXPECT_FALSE(connected) << "the connection is dropped";
}

class HcropActions : public ::testing::Test {
 protected:
  void SetUp() override {
    // Opens a session directly rather than through connect_channel_session. The opening's controls
    // are counted, so tests compare only what the actions sent.
    session = std::make_shared<transport::HcropSession>("127.0.0.1", camera.port(), "op", "secret",
                                                        quick_channel_timing().hcrop.link);
    auto opened = channel.run(transport::open_hcrop_session(session));
    ASSERT_TRUE(opened) << opened.error();
    opening = camera.camctls().size();
  }
  void TearDown() override { channel.run(transport::hcrop_disconnect(session)); }

  static HcropCameraOptions camera_options() {
    HcropCameraOptions options;
    // The camera's answer for the red gain's range. With it, a red gain of 50 is sent as 20, while
    // blue, with no such answer, is sent as 30.
    options.answers["RGain:c"] = "i-30,20";
    return options;
  }

  void act(Action action) {
    // Runs one action against the session through the executor and returns once it has finished.
    channel.run(execute_action_on(channel.runtime(), StepLinks{.hcrop = session}, std::move(action)));
  }

  HcropCamera camera{camera_options()};
  ChannelFixture channel{desk::ChannelConfig{}, 3, quick_channel_timing()};
  std::shared_ptr<transport::HcropSession> session;
  std::size_t opening = 0;
};

TEST_F(HcropActions, EachActionSendsItsControlOrNothingAndPublishes) {
  channel.run([](std::shared_ptr<ChannelRuntime> runtime) -> boost::asio::awaitable<void> {
    // Recording is marked as already on, so SetRecording true sends nothing and false sends the
    // toggle.
    runtime->state.isRecording = true;
    co_return;
  }(channel.runtime()));
  struct Case {
    Action action;
    std::optional<std::string> sent;
  };
  const Case cases[] = {
      {{ActionType::SetRedGain, std::int32_t{50}}, "$RGain:=20"},
      {{ActionType::SetRedGain, std::int32_t{-12}}, "$RGain:=-12"},
      {{ActionType::SetBlueGain, std::int32_t{50}}, "$BGain:=30"},
      {{ActionType::SetBrightness, std::int32_t{-99}}, "$MPed:=-30"},
      {{ActionType::SetIris, std::int32_t{100}}, "$Irs:=1695"},
      {{ActionType::ZoomDrive, ZoomDrive{-1, 20}}, "$ZmSpd:=-8"},
      {{ActionType::ZoomDrive, ZoomDrive{0, 5}}, "$ZmSpd:=0"},
      {{ActionType::FocusDrive, FocusDrive{1, 0}}, "$FcSpd:=1"},
      {{ActionType::FocusDrive, FocusDrive{-3, 9}}, "$FcSpd:=-6"},
      {{ActionType::SetRecording, true}, std::nullopt},
      {{ActionType::SetRecording, false}, "$MedOpeRecSs:t"},
      {{ActionType::SetWbMode, std::int32_t{16}}, std::nullopt},
      {{ActionType::SetWbMode, std::int32_t{4}}, "$WBalSel:=P3200K"},
      {{ActionType::SetWbChannel, std::string("PRE")}, "$WBalSel:=Preset"},
      {{ActionType::SetWbChannel, std::string("a")}, "$WBalSel:=Preset"},
      {{ActionType::SetWbChannel, std::string("B")}, "$WBalSel:=B"},
      {{ActionType::SetIso, std::int32_t{800}}, std::nullopt},
      {{ActionType::Home, {}}, std::nullopt},
      {{ActionType::SetExposureAuto, false}, "$AIrsSw:=Off"},
      {{ActionType::NudgeShutter, true}, "$ShtFix:+1"},
      {{ActionType::NudgeIso, false}, "$MGain:-1"},
      {{ActionType::OnePushWb, {}}, "$Awb:?"},
      {{ActionType::SetFocusAuto, false}, "$AFcSw:=Off"},
      {{ActionType::OnePushAf, {}}, "$AFcSw:=On"},
  };
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    act(c.action);
    if (c.sent) expected.push_back(*c.sent);
    // SetWbMode 16 sends nothing but switches wb_manual on, and mode 4 switches it off again.
    if (c.action.type == ActionType::SetWbMode) {
      EXPECT_EQ(channel.read_field(&ChannelRuntime::wb_manual), std::get<std::int32_t>(c.action.value) == 16);
    }
  }
  // Twenty-four actions, one publication each, including those that send nothing.
  EXPECT_EQ(channel.published().size(), std::size(cases)) << "every action publishes";
  ASSERT_TRUE(eventually([&] { return commands(camera, opening).size() >= expected.size(); }));
  EXPECT_EQ(commands(camera, opening), expected);

  // The last value of each setting wins: red -12, blue 30, brightness -30. OnePushAf leaves
  // focusAuto true after the earlier SetFocusAuto false, and SetIso leaves iso at its default.
  const ChannelState state = channel.state();
  EXPECT_EQ(state.rbRed, -12);
  EXPECT_EQ(state.redGain, -12);
  EXPECT_EQ(state.rbBlue, 30);
  EXPECT_EQ(state.blueGain, 30);
  EXPECT_EQ(state.brightness, -30);
  EXPECT_EQ(state.iris, 1695);
  EXPECT_EQ(state.wbMode, 4);
  EXPECT_FALSE(state.exposureAuto);
  EXPECT_TRUE(state.focusAuto);
  EXPECT_EQ(state.iso, ChannelState{}.iso);

  const auto control = channel.run([](std::shared_ptr<ChannelRuntime> runtime)
                                       -> boost::asio::awaitable<ReadingControl> {
    co_return runtime->reading_control;
  }(channel.runtime()));
  // The gain, brightness and focus mode readings are suppressed after their actions, while the
  // iris reading is not held.
  for (auto kind : {ReadingKind::RedGain, ReadingKind::BlueGain, ReadingKind::Brightness, ReadingKind::FocusMode})
    EXPECT_TRUE(is_reading_suppressed(control, kind)) << static_cast<int>(kind);
  EXPECT_FALSE(control.holds.contains(ReadingKind::Iris));
}

TEST_F(HcropActions, ADragIsCountedAndSendsTheCameraNothing) {
  // Reads the gesture count on the channel, where SetInteracting changes it.
  const auto gestures = [&] {
    return channel.run([](std::shared_ptr<ChannelRuntime> runtime) -> boost::asio::awaitable<std::uint64_t> {
      co_return (runtime->reading_control).gesture_count;
    }(channel.runtime()));
  };
  act({ActionType::SetInteracting, true});
  EXPECT_EQ(gestures(), 1u);
  act({ActionType::SetInteracting, false});
  EXPECT_EQ(gestures(), 0u);
  EXPECT_EQ(channel.published().size(), 2u) << "both publish";
  // Controls arrive in order: one from the drag would come before this one.
  act({ActionType::NudgeShutter, true});
  ASSERT_TRUE(eventually([&] { return !commands(camera, opening).empty(); }));
  EXPECT_EQ(commands(camera, opening), std::vector<std::string>{"$ShtFix:+1"});
}

// Actions entering back to back: each control reaches the camera whole and in
// the order the actions came, so a stop cannot overtake its drive nor an older
// value land after a newer one.
TEST_F(HcropActions, ControlsOfActionsEnteringBackToBackReachTheCameraInThatOrder) {
  const Action actions[] = {{ActionType::ZoomDrive, ZoomDrive{1, 8}},
                            {ActionType::ZoomDrive, ZoomDrive{0, 8}},
                            {ActionType::SetRedGain, std::int32_t{5}},
                            {ActionType::SetRedGain, std::int32_t{-5}}};
  // All four actions are entered before any is awaited, then run one after another. The camera
  // must see their controls in entry order: drive before stop, 5 before -5.
  std::vector<boost::asio::awaitable<void>> entered;
  for (const Action& action : actions)
    entered.push_back(enter_channel(channel.runtime(), execute_action_on(channel.runtime(), {.hcrop = session}, action)));
  for (auto& waiting : entered) channel.run(std::move(waiting));
  ASSERT_TRUE(eventually([&] { return commands(camera, opening).size() >= std::size(actions); }));
  EXPECT_EQ(commands(camera, opening),
            (std::vector<std::string>{"$ZmSpd:=8", "$ZmSpd:=0", "$RGain:=5", "$RGain:=-5"}));
}

TEST_F(HcropActions, AFocusStepRunsTheMotorBriefly) {
  act({ActionType::StepFocus, true});
  ASSERT_TRUE(eventually([&] { return commands(camera, opening).size() >= 2; }));
  // A step drives the focus at speed 2, forward or backward, then sets the speed back to 0.
  EXPECT_EQ(commands(camera, opening), (std::vector<std::string>{"$FcSpd:=2", "$FcSpd:=0"}));
  act({ActionType::StepFocus, false});
  ASSERT_TRUE(eventually([&] { return commands(camera, opening).size() >= 4; }));
  EXPECT_EQ(commands(camera, opening),
            (std::vector<std::string>{"$FcSpd:=2", "$FcSpd:=0", "$FcSpd:=-2", "$FcSpd:=0"}));
}

}  // namespace
}  // namespace tavrin::channel

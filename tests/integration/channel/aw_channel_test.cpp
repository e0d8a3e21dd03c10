#include "channel/aw/aw_send.hpp"
#include "channel/planning/action_executor.hpp"
#include "channel/runtime/channel_session.hpp"
#include "peers/aw_camera.hpp"
#include "support/eventually.hpp"
#include "transport/aw/aw_color_temperature.hpp"
#include "transport/aw/aw_command.hpp"
#include "transport/aw/aw_commands.hpp"
#include "unit/channel/channel_fixture.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <iterator>

namespace tavrin::channel {
namespace {

using namespace std::chrono_literals;
using tavrin::test::AwCamera;
using tavrin::test::eventually;
using test::ChannelFixture;

// Short delays keep reconnects and repeated passes within test time: a 20ms poll interval, and a
// 200ms first reconnect delay that the failure test measures against the gap before the next power
// query.
ChannelTiming scaled_timing() {
  ChannelTiming timing;
  timing.first_reconnect_delay = 200ms;
  timing.aw.poll_interval = 20ms;
  return timing;
}

desk::ChannelConfig aw_channel(const AwCamera& camera) {
  desk::ChannelConfig config;
  config.isEnabled = true;
  config.protocolKind = desk::ProtocolKind::PanasonicAW;
  // The host is padded with spaces, yet every session test expects its requests to reach the
  // camera, so each of them also covers a host given with surrounding whitespace.
  config.host = " " + camera.host() + " ";
  config.port = camera.port();
  return config;
}

// The command of each request, as sent ("%23O", "QRS").
std::vector<std::string> commands(const AwCamera& camera) {
  std::vector<std::string> out;
  for (const auto& target : camera.targets()) {
    // The offset of 5 is the length of "?cmd=". For "/cgi-bin/aw_cam?cmd=QRS&res=1", the start
    // lands just after "=", the end at "&res=1", and the result is "QRS". Every target is expected
    // to have this form.
    const auto start = target.find("?cmd=") + 5;
    out.push_back(target.substr(start, target.rfind("&res=1") - start));
  }
  return out;
}

// This returns size_t so that comparisons with 0u and 1u in the tests have no sign mismatch.
std::size_t count(const std::vector<std::string>& list, std::string_view item) {
  return static_cast<std::size_t>(std::count(list.begin(), list.end(), item));
}

// Every request reached the camera only after the one before it was answered.
void expect_one_request_at_a_time(const AwCamera& camera) {
  // With zero or one request the loop checks nothing. An unanswered earlier request stops the
  // check at the ASSERT, but the last request may still be open.
  const auto requests = camera.requests();
  for (std::size_t i = 1; i < requests.size(); ++i) {
    ASSERT_TRUE(requests[i - 1].answered) << requests[i - 1].target;
    EXPECT_GE(requests[i].arrived, *requests[i - 1].answered)
        << requests[i].target << " started before " << requests[i - 1].target << " was answered";
  }
}

// "QSG:39" is left to the default "er1", and that failure is what marks the camera as legacy. The
// other answers feed the state checked later: "OGU:14", read as hex, gives gain code 20, while
// "OSA:87:7" and "OSH:3" give shutter mode 7 and step 3.
void answer_legacy_camera(AwCamera& camera) {
  camera.answer("aw_ptz", "%23O", {.body = "p1"});
  camera.answer("aw_cam", "QRS", {.body = "ORS:1"});
  camera.answer("aw_cam", "QGU", {.body = "OGU:14"});
  camera.answer("aw_cam", "QSA:87", {.body = "OSA:87:7"});
  camera.answer("aw_cam", "QSH", {.body = "OSH:3"});
  camera.answer("aw_cam", "QSD:B0", {.body = "OSD:B0:FF"});
  camera.answer("aw_cam", "QSD:B1", {.body = "OSD:B1:05C"});
  camera.answer("aw_cam", "QAW", {.body = "OAW:3"});
  camera.answer("aw_cam", "QRI", {.body = "ORI:12C"});
  camera.answer("aw_ptz", "%23GZ", {.body = "gz555"});
  // "QSG:39" and everything else: "er1".
}

// This scans the whole published history rather than the latest state, so it turns true at the
// first state that counted a reply.
bool polled(const ChannelFixture& channel) {
  const auto published = channel.published();
  return std::any_of(published.begin(), published.end(),
                     [](const ChannelState& state) { return state.diagnostics.repliesReceived > 0; });
}

TEST(AwPoll, ALegacyCameraIsAskedTheLegacyQueriesOnly) {
  AwCamera camera;
  answer_legacy_camera(camera);
  ChannelFixture channel(aw_channel(camera), 2, scaled_timing());
  // The wait for two replies makes sure at least one full pass ran before the first 16 commands
  // are sliced out below.
  channel.run(connect_channel_session(channel.runtime()));
  ASSERT_TRUE(eventually([&] { return channel.state().diagnostics.repliesReceived >= 2; }));
  channel.run(disconnect_channel_session(channel.runtime()));

  const auto sent = commands(camera);
  // The first pass runs in this order: the power query, the command-set test "QSG:39", the legacy
  // queries, then the three "%23G" position queries.
  const std::vector<std::string> first_pass(sent.begin(), sent.begin() + 16);
  EXPECT_EQ(first_pass, (std::vector<std::string>{"%23O", "QSG:39", "QRS", "QAF", "QGU", "QSH", "QSA:87", "QSD:B0",
                                                   "QSD:B1", "QAW", "QRI", "QBI", "QTP", "%23GZ", "%23GF", "%23GI"}));
  // These queries belong to the current command set only, and none may be sent once the camera is
  // known to be legacy.
  for (std::string_view current : {"QSJ:06", "QSE:73", "QSL:B6", "QSG:3A", "QSJ:0F"}) {
    EXPECT_EQ(count(sent, current), 0u) << current;
  }
  EXPECT_EQ(count(sent, "QSG:39"), 1u) << "asked once, as the test of the command set";

  const ChannelState state = channel.state();
  EXPECT_TRUE(state.awLegacy);
  EXPECT_TRUE(channel.read_field(&ChannelRuntime::aw_legacy));
  EXPECT_EQ(state.gainLabel, "12dB");
  EXPECT_DOUBLE_EQ(state.zoomRatio, 1.0);
  EXPECT_EQ(state.saturation, 40);
  EXPECT_EQ(state.colorTemperature, 5600);
  EXPECT_EQ(state.wbMode, 2);
  EXPECT_EQ(state.rbRed, 150);
  EXPECT_EQ(state.shutterLabel, "1/100");
  EXPECT_EQ(channel.read_field(&ChannelRuntime::aw_shutter_mode), 7u);
  EXPECT_EQ(channel.read_field(&ChannelRuntime::aw_shutter_step), 3u);
  EXPECT_EQ(channel.read_field(&ChannelRuntime::aw_gain_code), 20u);
  expect_one_request_at_a_time(camera);
}

// This camera answers "QSG:39", so it gets the current command set. In the expected first pass,
// "QSG:39" appears twice: once as the set test and once more as a read within the pass.
TEST(AwPoll, ACurrentCameraGoesOnlineAndIsRead) {
  AwCamera camera;
  camera.answer("aw_ptz", "%23O", {.body = "p1"});
  camera.answer("aw_cam", "QSG:39", {.body = "OSG:39:900"});
  camera.answer("aw_cam", "QRS", {.body = "ORS:0"});
  camera.answer("aw_cam", "QSL:B6", {.body = "OSL:B6:1"});
  camera.answer("aw_cam", "QSJ:0F", {.body = "OSJ:0F:7FF"});
  ChannelFixture channel(aw_channel(camera), 2, scaled_timing());
  channel.run(connect_channel_session(channel.runtime()));
  ASSERT_TRUE(eventually([&] { return polled(channel); }));
  {
    // The runtime's fields are read inside a coroutine on the channel's own executor, through
    // run(), rather than directly from the test thread.
    auto target = channel.run([](std::shared_ptr<ChannelRuntime> runtime)
                                  -> boost::asio::awaitable<std::shared_ptr<transport::AwTarget>> {
      co_return runtime->aw_target;
    }(channel.runtime()));
    EXPECT_TRUE(target) << "the target is offered to the actions";
  }
  channel.run(disconnect_channel_session(channel.runtime()));

  const auto sent = commands(camera);
  EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 15),
            (std::vector<std::string>{"%23O", "QSG:39", "QRS", "QAF", "QGU", "QSJ:06", "QAW", "QSG:39", "QSG:3A",
                                      "QSJ:0F", "QSE:73", "QSL:B6", "%23GZ", "%23GF", "%23GI"}));
  const auto published = channel.published();
  // The check uses the state published by the first answered poll, not the final state after
  // disconnect.
  auto first_polled = std::find_if(published.begin(), published.end(),
                                   [](const ChannelState& state) { return state.diagnostics.repliesReceived > 0; });
  ASSERT_NE(first_polled, published.end());
  EXPECT_EQ(first_polled->status, ChannelStatus::Online);
  EXPECT_FALSE(first_polled->awLegacy);
  EXPECT_TRUE(first_polled->aiTracking);
  EXPECT_FALSE(first_polled->exposureAuto);
  EXPECT_EQ(first_polled->rbRed, 150);
  EXPECT_EQ(first_polled->brightness, -1);
  EXPECT_TRUE(first_polled->diagnostics.lastReplyAt.has_value());
}

// Consecutive duplicate (status, detail) pairs are collapsed, which leaves only the transitions.
// For example, Online, Online, Failed becomes Online, Failed.
std::vector<std::pair<ChannelStatus, std::string>> statuses(const ChannelFixture& channel) {
  std::vector<std::pair<ChannelStatus, std::string>> out;
  for (const auto& state : channel.published()) {
    if (out.empty() || out.back() != std::pair{state.status, state.statusDetail}) {
      out.emplace_back(state.status, state.statusDetail);
    }
  }
  return out;
}

TEST(AwPoll, ThreeFailedPassesInARowEndTheSessionAndItIsTriedAgain) {
  AwCamera camera;
  camera.answer("aw_ptz", "%23O", {.body = "p1"});
  const AwCamera::Answer busy{.body = "er2"};
  const AwCamera::Answer answered{.body = "ORS:1"};
  // The script works as follows. Two busy passes and then an answer keep the session alive. Three
  // busy passes in a row end it. The final answer serves the retried session.
  camera.answer_in_turn("aw_cam", "QRS", {busy, busy, answered, busy, busy, busy, answered});
  const ChannelTiming timing = scaled_timing();
  ChannelFixture channel(aw_channel(camera), 2, timing);
  channel.run(connect_channel_session(channel.runtime()));
  // A second power query means the session ended and a new attempt started.
  ASSERT_TRUE(eventually([&] { return count(commands(camera), "%23O") == 2; }));
  channel.run(disconnect_channel_session(channel.runtime()));

  using S = ChannelStatus;
  const auto seen = statuses(channel);
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(std::vector(seen.begin(), seen.begin() + 4),
            (std::vector<std::pair<S, std::string>>{
                {S::Offline, ""}, {S::Connecting, ""}, {S::Online, ""}, {S::Failed, "No reply"}}))
      << "two failed passes and an answer keep the channel online";
  EXPECT_EQ(seen.at(4), (std::pair<S, std::string>{S::Connecting, ""}));

  // A failed pass asks nothing after its "QRS"; the answered one asks the rest.
  const auto sent = commands(camera);
  // The search starts one past the beginning to skip the first session's own power query.
  const auto second_power = std::find(sent.begin() + 1, sent.end(), "%23O");
  const std::vector<std::string> first_session(sent.begin(), second_power);
  // Six "QRS" queries are expected: two busy, one answered and three busy. "QAF" appears only once
  // because only the answered pass goes past "QRS".
  EXPECT_EQ(count(first_session, "QRS"), 6u);
  EXPECT_EQ(count(first_session, "QAF"), 1u);
  EXPECT_EQ(std::vector<std::string>(first_session.end() - 3, first_session.end()),
            (std::vector<std::string>{"QRS", "QRS", "QRS"}));

  // The camera had been online: the next attempt comes after the first delay.
  const auto requests = camera.requests();
  // Requests and commands are indexed alike, so this pairs the first session's final "QRS" with
  // the next session's power query.
  const auto last_query = requests.at(first_session.size() - 1);
  const auto next_power = requests.at(first_session.size());
  EXPECT_GE(next_power.arrived - *last_query.answered, timing.first_reconnect_delay);
}

// With no scripted answers the power query, which is always sent first, fails, and its error text
// becomes lastError.
TEST(AwPoll, ACameraThatDoesNotAnswerItsPowerQueryFailsWithTheError) {
  AwCamera camera;  // "er1" to everything
  ChannelFixture channel(aw_channel(camera), 2, scaled_timing());
  channel.run(connect_channel_session(channel.runtime()));
  ASSERT_TRUE(eventually([&] { return channel.state().status == ChannelStatus::Failed; }));
  channel.run(disconnect_channel_session(channel.runtime()));
  EXPECT_EQ(channel.state().lastError, "aw_ptz does not support this command: er1");
  EXPECT_EQ(commands(camera).front(), "%23O");
}

// A channel that holds a target on the stand-in, as a running session would.
struct SendRig {
  // The rig builds a target straight onto the camera without connecting a session, and writes the
  // legacy flag directly so the send paths take the legacy or current branch on demand.
  SendRig(AwCamera& camera, bool legacy)
      : channel(aw_channel(camera), 2, scaled_timing()),
        target(std::make_shared<transport::AwTarget>(camera.host(), camera.port())) {
    channel.write_field(&ChannelRuntime::aw_legacy, legacy);
  }
  ChannelFixture channel;
  std::shared_ptr<transport::AwTarget> target;
};

// Ten values are sent while the first request is held, and only the first and the last reach the
// camera. The eight in between are replaced while they wait, so 1 becomes "OSJ:0F:801" and 10
// becomes "OSJ:0F:80A".
TEST(SendAwCommand, TenBrightnessSendsDuringASlowRequestReachTheCameraAsTwo) {
  AwCamera camera;
  // Late enough that the other nine sends queue up behind it, even slowed down.
  camera.answer("aw_cam", "OSJ:0F:801", {.body = "OSJ:0F:801", .delay = 2s});
  camera.answer("aw_cam", "OSJ:0F:80A", {.body = "OSJ:0F:80A"});
  SendRig rig(camera, false);
  auto executor = rig.channel.executor();
  std::vector<std::future<void>> sends;
  for (std::int32_t value = 1; value <= 10; ++value) {
    auto send = send_aw_command(rig.channel.runtime(), rig.target, transport::aw_pedestal_command(value, false),
                                ReadingKind::Brightness);
    sends.push_back(boost::asio::co_spawn(executor, std::move(send), boost::asio::use_future));
    // Each send publishes before it waits for its turn.
    ASSERT_TRUE(eventually([&] { return rig.channel.published().size() == static_cast<std::size_t>(value); }));
    // Waiting for the first request to reach the camera keeps it out of the merge, so the other
    // nine queue behind a request that is already in flight.
    if (value == 1) {
      ASSERT_TRUE(eventually([&] { return camera.targets().size() == 1; }));
    }
  }
  // If the slow answer had already arrived, the sends would not have overlapped and the test would
  // show no merging.
  ASSERT_FALSE(camera.requests()[0].answered) << "the first request is still running";
  for (auto& send : sends) ASSERT_EQ(send.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(commands(camera), (std::vector<std::string>{"OSJ:0F:801", "OSJ:0F:80A"}));
  const auto requests = camera.requests();
  // The second request must wait at least send_spacing after the first answer.
  EXPECT_GE(requests[1].arrived - *requests[0].answered, rig.channel.runtime()->timing.aw.send_spacing);
  const ChannelState state = rig.channel.state();
  EXPECT_EQ(state.lastError, std::nullopt);
  EXPECT_EQ(state.diagnostics.requestsFailed, 0u);
  // holds.at throws if no Brightness hold was recorded. A hold later than now means poll answers
  // will not overwrite the sent value yet.
  bool held = rig.channel.run([](std::shared_ptr<ChannelRuntime> runtime) -> boost::asio::awaitable<bool> {
    co_return runtime->reading_control.holds.at(ReadingKind::Brightness) > std::chrono::steady_clock::now();
  }(rig.channel.runtime()));
  EXPECT_TRUE(held) << "poll answers leave the brightness alone for a while";
}

TEST(SendAwCommand, AFailedCommandBecomesTheLastError) {
  AwCamera camera;
  // An "ER3" reply to the saturation command must turn into a "Value rejected" lastError and one
  // failed request.
  camera.answer("aw_cam", "OSD:B0:05", {.body = "ER3:OSD:B0:05"});
  SendRig rig(camera, true);
  rig.channel.run(send_aw_command(rig.channel.runtime(), rig.target, transport::aw_saturation_command(5),
                                  ReadingKind::Saturation));
  const ChannelState state = rig.channel.state();
  EXPECT_EQ(state.lastError, "Value rejected: ER3:OSD:B0:05");
  EXPECT_EQ(state.diagnostics.requestsFailed, 1u);
}

TEST(AwSteps, LegacyColorTemperatureSendsTheNearestTableIndex) {
  AwCamera camera;
  camera.answer("aw_cam", "OSD:B1:05C", {.body = "OSD:B1:05C"});
  SendRig legacy(camera, true);
  // 5649 kelvin is not a table value, so the nearest entry is sent as "OSD:B1:05C" and the state
  // shows 5600.
  legacy.channel.run(execute_action_on(legacy.channel.runtime(), StepLinks{.aw = legacy.target},
                                       Action{ActionType::SetColorTemperature, 5649}));
  EXPECT_EQ(camera.targets(), std::vector<std::string>{"/cgi-bin/aw_cam?cmd=OSD:B1:05C&res=1"});
  EXPECT_EQ(legacy.channel.state().colorTemperature, 5600);
  EXPECT_EQ(legacy.channel.published().size(), 2u) << "before the send and after it";

  // The same camera serves both rigs, so the expected count of 1 is the legacy send alone. The
  // current rig sends nothing and publishes nothing.
  SendRig current(camera, false);
  const std::int32_t kelvin = *transport::aw_color_temperature_kelvin(92);
  current.channel.run(execute_action_on(current.channel.runtime(), StepLinks{.aw = current.target},
                                        Action{ActionType::SetColorTemperature, kelvin}));
  EXPECT_EQ(camera.targets().size(), 1u) << "a current camera is sent nothing";
  EXPECT_TRUE(current.channel.published().empty());
}

TEST(AwSteps, LegacyShutterStepWritesTheStepAndLabelBeforeSending) {
  AwCamera camera;
  camera.answer("aw_cam", "OSH:2", {.body = "OSH:2"});
  SendRig rig(camera, true);
  rig.channel.write_field(&ChannelRuntime::aw_shutter_mode, 7);
  for (bool up : {true, false}) {
    // Each round resets the step to 3. Both directions are expected to land on step 2 with the
    // label "1/60", and each sends "OSH:2".
    rig.channel.write_field(&ChannelRuntime::aw_shutter_step, 3);
    rig.channel.run(
        execute_action_on(rig.channel.runtime(), StepLinks{.aw = rig.target}, Action{ActionType::NudgeShutter, up}));
    EXPECT_EQ(rig.channel.read_field(&ChannelRuntime::aw_shutter_step), 2u);
    EXPECT_EQ(rig.channel.state().shutterLabel, "1/60");
  }
  EXPECT_EQ(commands(camera), (std::vector<std::string>{"OSH:2", "OSH:2"}));
}

TEST(AwChannel, ADriveAndItsStopGoOutWhileAPollQueryWaitsAndKeepTheirOrder) {
  AwCamera camera;
  camera.answer("aw_ptz", "%23O", {.body = "p1"});
  // The second pass's first query is answered only after a long hold, which
  // the disconnect at the end cuts short.
  camera.answer_in_turn("aw_cam", "QRS", {{.body = "ORS:1"}, {.body = "ORS:1", .delay = 3s}, {.body = "ORS:1"}});
  for (std::string_view drive : {"P20", "T80", "P50", "T50"}) {
    // substr(1) drops the leading P or T, so "P20" is answered "p20".
    camera.answer("aw_ptz", "%23" + std::string(drive), {.body = "p" + std::string(drive.substr(1))});
  }
  ChannelFixture channel(aw_channel(camera), 2, scaled_timing());
  channel.run(connect_channel_session(channel.runtime()));
  // A second "QRS" is the held query of the second pass, so polling is now blocked on the camera.
  ASSERT_TRUE(eventually([&] { return count(commands(camera), "QRS") == 2; }));
  const auto held = camera.requests().back();
  ASSERT_EQ(held.target, "/cgi-bin/aw_cam?cmd=QRS&res=1");

  // Handed to the channel one after the other, as the operator's press and release.
  auto drive = enter_channel(channel.runtime(),
                             execute_action(channel.runtime(), Action{ActionType::DrivePanTilt,
                                                                      channel::DrivePanTilt{"upLeft", 30, 30}}));
  // Both actions are built before either runs. Running them back to back gives the
  // press-then-release order whose commands are checked below.
  auto stop = enter_channel(channel.runtime(), execute_action(channel.runtime(), Action{ActionType::DrivePanTilt,
                                                                                       channel::DrivePanTilt{"", 30, 30}}));
  channel.run(std::move(drive));
  channel.run(std::move(stop));

  const auto requests = camera.requests();
  const auto sent = commands(camera);
  const auto first_drive = std::find(sent.begin(), sent.end(), "%23P20");
  ASSERT_NE(first_drive, sent.end());
  // The command's position in the list gives its request, because both lists follow the camera's
  // arrival order.
  const auto& pan = requests[static_cast<std::size_t>(first_drive - sent.begin())];
  // The held poll request is found again by its arrival time, because its answered field is only
  // filled later.
  const auto poll = std::find_if(requests.begin(), requests.end(),
                                 [&](const auto& request) { return request.arrived == held.arrived; });
  ASSERT_NE(poll, requests.end());
  // Either the poll was still unanswered when the disconnect cut it short, or the pan command
  // arrived before the poll's answer. In both cases the drive did not wait behind the poll.
  EXPECT_TRUE(!poll->answered || pan.arrived < *poll->answered) << "the drive waited for the poll's query";
  std::vector<std::string> drives;
  std::copy_if(sent.begin(), sent.end(), std::back_inserter(drives),
               [](const std::string& command) { return command.starts_with("%23P") || command.starts_with("%23T"); });
  EXPECT_EQ(drives, (std::vector<std::string>{"%23P20", "%23T80", "%23P50", "%23T50"}));
  // Disconnecting here also ends the 3s hold on the second "QRS".
  channel.run(disconnect_channel_session(channel.runtime()));
}

}  // namespace
}  // namespace tavrin::channel

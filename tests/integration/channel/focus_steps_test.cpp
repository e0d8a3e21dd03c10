/*
 * Integration tests for the focus sequences: switching between automatic and manual focus, setting
 * a lens position, and stepping the focus. The targets are a VISCA test camera and an AW camera
 * reached over HTTP. Each test runs one apply_* coroutine, or an action through execute_action_on,
 * and then checks the packets or request paths the camera recorded, the cached ChannelState, and
 * what was published.
 */
#include "channel/planning/action_executor.hpp"
#include "channel/runtime/state_publication.hpp"
#include "channel/sequences/focus_steps.hpp"
#include "integration/channel/visca_channel.hpp"
#include "peers/aw_camera.hpp"
#include "support/channel_strand.hpp"
#include "support/eventually.hpp"
#include "transport/aw/aw_command.hpp"

#include <gtest/gtest.h>

namespace tavrin::channel::test {
namespace {

using tavrin::test::AwCamera;

TEST(FocusSteps, ManualFocusOnAViscaCameraReadsTheLensPositionBack) {
  ViscaChannel channel;
  // The answer's four nibbles 0, 0, 2, 1 give position 0x21, the value checked below.
  channel.camera.set_inquiry_answer(hex_bytes("81 09 04 48 FF"), hex_bytes("00 00 02 01"));
  channel.run(apply_focus_auto(channel.runtime(), false));
  // The inquiry comes after the command, and its answer is stored although
  // no poll asks for the lens position.
  EXPECT_EQ(channel.camera.packets(),
            (std::vector<ViscaCamera::Bytes>{hex_bytes("81 01 04 38 03 FF"), hex_bytes("81 09 04 48 FF")}));
  EXPECT_FALSE(channel.state().focusAuto);
  EXPECT_EQ(channel.state().focusPosition, 0x21);
  EXPECT_TRUE(channel.reading_control().suppressed.contains(transport::ViscaInquiryKind::FocusMode));
}

TEST(FocusSteps, AutomaticFocusOnAViscaCameraIsOnlySent) {
  ViscaChannel channel(timing_without_read_back());
  channel.run(apply_focus_auto(channel.runtime(), true));
  EXPECT_EQ(channel.camera.packets(), std::vector<ViscaCamera::Bytes>{hex_bytes("81 01 04 38 02 FF")});
  EXPECT_TRUE(channel.state().focusAuto);
}

TEST(FocusSteps, ThePositionIsClampedStoredAndSent) {
  struct Case {
    int position;
    int stored;
    const char* packet;
  };
  // Positions clamp to 0..100: 250 is stored as 100, -5 as 0, and 42 as given. Each is sent as one
  // packet.
  for (const Case c : {Case{250, 100, "81 01 04 48 00 00 06 04 FF"}, Case{-5, 0, "81 01 04 48 00 00 00 00 FF"},
                       Case{42, 42, "81 01 04 48 00 00 02 0A FF"}}) {
    SCOPED_TRACE(c.position);
    ViscaChannel channel;
    channel.run(apply_focus_position(channel.runtime(), c.position));
    EXPECT_EQ(channel.state().focusPosition, c.stored);
    EXPECT_EQ(channel.camera.packets(), std::vector<ViscaCamera::Bytes>{hex_bytes(c.packet)});
    // Never superseded, never read back.
    EXPECT_EQ(channel.pending_requeries(), 0u);
    EXPECT_TRUE(channel.read_field(&ChannelRuntime::send_counts).empty());
  }
}

TEST(FocusSteps, WithoutALinkOnlyTheModeIsStored) {
  ChannelFixture channel({}, 2, scaled_timing());
  // With no link only the cached mode changes, and no state is published.
  channel.run(apply_focus_auto(channel.runtime(), false));
  EXPECT_FALSE(channel.state().focusAuto);
  EXPECT_TRUE(channel.published().empty());
}

TEST(FocusSteps, AnAwCameraGetsTheFocusModeThroughItsCameraProgram) {
  AwCamera camera;
  camera.answer("aw_cam", "OAF:1", {.body = "OAF:1"});
  ViscaChannel channel;
  // The AW target is placed on the runtime on the channel's strand. With it, the focus mode goes
  // to the AW camera and no VISCA packet is sent.
  tavrin::test::on_channel_strand(channel.runtime(), [&camera](ChannelRuntime& runtime) {
    runtime.aw_target = std::make_shared<transport::AwTarget>(camera.host(), camera.port());
  });
  // A result is recorded before the action, so an empty lastError afterwards shows that the
  // action's own outcome took its place.
  channel.on_strand([](ChannelRuntime& runtime) { record_command_result(runtime, "earlier"); });
  channel.run(apply_focus_auto(channel.runtime(), true));
  EXPECT_EQ(camera.targets(), std::vector<std::string>{"/cgi-bin/aw_cam?cmd=OAF:1&res=1"});
  EXPECT_TRUE(channel.camera.packets().empty());
  EXPECT_EQ(channel.state().lastError, std::nullopt);
  EXPECT_EQ(channel.published().size(), 1u);

  // A refusal lands in lastError.
  channel.run(apply_focus_auto(channel.runtime(), false));
  // The camera has an answer registered only for OAF:1. The manual-mode request still reaches it,
  // and its failure ends up in lastError. Each attempt publishes once.
  EXPECT_EQ(camera.targets().size(), 2u);
  EXPECT_TRUE(channel.state().lastError.has_value());
  EXPECT_EQ(channel.published().size(), 2u);
}

TEST(FocusSteps, TheAwFocusStopFollowsTheDriveAfterItsDelay) {
  AwCamera camera;
  camera.answer("aw_ptz", "%23F60", {.body = "fS60"});
  camera.answer("aw_ptz", "%23F50", {.body = "fS50"});
  auto target = std::make_shared<transport::AwTarget>(camera.host(), camera.port());
  ChannelTiming timing;
  // The stop request follows the drive request once this 25ms delay has passed, so the test waits
  // with eventually for both paths.
  timing.send.aw_focus_stop = 25ms;
  ChannelFixture channel({}, 2, timing);
  channel.run(execute_action_on(channel.runtime(), StepLinks{.aw = target}, Action{ActionType::StepFocus, true}));
  const std::vector<std::string> drive_then_stop{"/cgi-bin/aw_ptz?cmd=%23F60&res=1", "/cgi-bin/aw_ptz?cmd=%23F50&res=1"};
  EXPECT_TRUE(tavrin::test::eventually([&] { return camera.targets() == drive_then_stop; })) << camera.targets().size();
}

}  // namespace
}  // namespace tavrin::channel::test

// The action executor on VISCA cameras: each action's packets as the stand-in
// camera receives them, per camera kind.
#include "integration/channel/executor_channel.hpp"
#include "integration/channel/channel_camera_fixture.hpp"
#include "integration/channel/visca_channel.hpp"
#include "peers/hcrop_camera.hpp"
#include "transport/hcrop/hcrop_session.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// A namespace of its own: the enumerators brought in below stay in this file.
namespace tavrin::channel::executor_visca_test {
namespace {

using namespace std::chrono_literals;
using desk::ProtocolKind;
using tavrin::test::hex_text;
using test::act;
using test::ChannelFixture;
using test::ViscaChannel;
using enum ActionType;

// The kind is given per row because whether an action is sent, and which packet it becomes,
// depends on the camera kind. Packets are compared as hex text.
struct ViscaCase {
  const char* name;
  ProtocolKind kind;
  Action action;
  std::vector<std::string> packets;  // as the camera received them
  bool publishes = true;
  std::function<void(const ChannelState&)> check = {};
  std::function<void(ChannelState&)> cached = {};
};

// Several rows show values clamped or rounded before they are sent and stored: iris 20 is stored
// as 17, brightness -20 as 0, and colour temperature 5649 as 5600. Other rows are actions a kind
// does not take: they have no packets and publishes false. A third group publishes without
// sending, such as flicker 3 or 255 and white-balance mode 255 or -1; mode 255 leaves the stored
// wbMode at 0.
std::vector<ViscaCase> visca_cases() {
  // Only the pan-tilt row reuses up_left.
  const channel::DrivePanTilt up_left{"upLeft", 30, 30};
  return {
      {"pan-tilt up-left at full speed",
       ProtocolKind::GenericVisca,
       act(DrivePanTilt, up_left),
       {"81 01 06 01 18 17 01 01 FF"}},
      {"pan-tilt stop",
       ProtocolKind::GenericVisca,
       act(DrivePanTilt, channel::DrivePanTilt{"stop", 5, 6}),
       {"81 01 06 01 05 06 03 03 FF"}},
      {"pan-tilt direction outside the names stops",
       ProtocolKind::GenericVisca,
       act(DrivePanTilt, channel::DrivePanTilt{"Stop", 0, 0}),
       {"81 01 06 01 01 01 03 03 FF"}},
      {"colour temperature in whole hundreds",
       ProtocolKind::GenericVisca,
       act(SetColorTemperature, 5649),
       {"81 01 04 20 01 05 0E 00 FF"},
       true,
       [](const ChannelState& s) { EXPECT_EQ(s.colorTemperature, 5600); }},
      {"colour temperature at least 2000",
       ProtocolKind::ObsbotTail2,
       act(SetColorTemperature, 1500),
       {"81 01 04 20 00 07 0D 00 FF"}},
      {"colour temperature at most 10000",
       ProtocolKind::GenericVisca,
       act(SetColorTemperature, 12000),
       {"81 01 04 20 02 07 01 00 FF"}},
      {"colour temperature not on Kato Vision", ProtocolKind::KatoVision, act(SetColorTemperature, 5600), {}, false},
      {"colour temperature nudged up from the cached value",
       ProtocolKind::GenericVisca,
       act(NudgeColorTemperature, true),
       {"81 01 04 20 01 06 04 04 FF"},
       true,
       {},
       [](ChannelState& s) { s.colorTemperature = 5649; }},
      {"iris within 0..17",
       ProtocolKind::GenericVisca,
       act(SetIris, 20),
       {"81 01 04 4B 00 00 01 01 FF"},
       true,
       [](const ChannelState& s) { EXPECT_EQ(s.iris, 17); }},
      {"no iris on a Tail 2", ProtocolKind::ObsbotTail2, act(SetIris, 5), {}, false},
      {"flicker on Kato Vision", ProtocolKind::KatoVision, act(SetFlicker, 1), {"81 01 04 32 01 FF"}},
      {"flicker outside 0..2 only publishes",
       ProtocolKind::GenericVisca,
       act(SetFlicker, 3),
       {},
       true,
       [](const ChannelState& s) { EXPECT_EQ(s.flicker, 1); }},
      {"flicker FF never reaches the camera", ProtocolKind::GenericVisca, act(SetFlicker, 255), {}, true},
      {"white-balance mode", ProtocolKind::GenericVisca, act(SetWbMode, 5), {"81 01 04 35 05 FF"}},
      {"white-balance mode FF never reaches the camera",
       ProtocolKind::GenericVisca,
       act(SetWbMode, 255),
       {},
       true,
       [](const ChannelState& s) { EXPECT_EQ(s.wbMode, 0); }},
      {"negative white-balance mode only publishes", ProtocolKind::GenericVisca, act(SetWbMode, -1), {}, true},
      {"Tail Air refuses white-balance mode 4", ProtocolKind::ObsbotTailAir, act(SetWbMode, 4), {}, false},
      {"exposure compensation within 0..18",
       ProtocolKind::KatoVision,
       act(SetExposureCompensation, 30),
       {"81 01 04 4E 00 00 01 02 FF"}},
      {"manual exposure", ProtocolKind::GenericVisca, act(SetExposureAuto, false), {"81 01 04 39 03 FF"}},
      {"backlight", ProtocolKind::ObsbotTail2, act(SetBacklight, true), {"81 01 04 33 02 FF"}},
      {"brightness within 0..100",
       ProtocolKind::GenericVisca,
       act(SetBrightness, -20),
       {"81 01 04 4D 00 00 00 00 FF"},
       true,
       [](const ChannelState& s) { EXPECT_EQ(s.brightness, 0); }},
      {"Kato Vision sharpness", ProtocolKind::KatoVision, act(SetSharpness, 30), {"81 01 04 42 00 00 01 0E FF"}},
      {"sharpness", ProtocolKind::ObsbotTailAir, act(SetSharpness, 30), {"81 01 04 A4 00 00 01 0E FF"}},
      {"no hue on Kato Vision", ProtocolKind::KatoVision, act(SetHue, 30), {}, false},
      {"image style within 0..3", ProtocolKind::GenericVisca, act(SetImageStyle, 9), {"81 01 04 40 03 FF"}},
      {"zoom tele at speed 7 at most",
       ProtocolKind::GenericVisca,
       act(ZoomDrive, channel::ZoomDrive{1, 9}),
       {"81 01 04 07 27 FF"}},
      {"zoom stop", ProtocolKind::GenericVisca, act(ZoomDrive, channel::ZoomDrive{0, 3}), {"81 01 04 07 00 FF"}},
      {"focus near", ProtocolKind::GenericVisca, act(FocusDrive, channel::FocusDrive{-5, 2}), {"81 01 04 08 32 FF"}},
      {"zoom ratio in thousandths", ProtocolKind::GenericVisca, act(SetZoom, 4.5), {"81 01 04 47 01 01 09 04 FF"}},
      {"Tail Air zoom ratio in hundredths",
       ProtocolKind::ObsbotTailAir,
       act(SetZoom, 4.5),
       {"81 01 04 47 00 01 0C 02 FF"}},
      {"home", ProtocolKind::GenericVisca, act(Home), {"81 01 06 04 FF"}},
      {"preset recall counts from 0",
       ProtocolKind::GenericVisca,
       act(RecallPreset, 1),
       {"81 01 04 3F 02 00 FF"},
       true,
       [](const ChannelState& s) { EXPECT_EQ(s.lastPreset, 1); }},
      {"a preset past the camera's range is refused",
       ProtocolKind::GenericVisca,
       act(StorePreset, 300),
       {},
       true,
       [](const ChannelState& s) {
         // A refused preset sends no packet, but the state is still published with the refusal in
         // lastError.
         EXPECT_EQ(s.lastError, "Preset 300 is out of range for a VISCA camera. Choose a preset from 1 to 255.");
       }},
      {"recording",
       ProtocolKind::GenericVisca,
       act(SetRecording, true),
       {"81 01 04 66 01 FF"},
       true,
       [](const ChannelState& s) { EXPECT_TRUE(s.isRecording); }},
      {"no recording on Kato Vision", ProtocolKind::KatoVision, act(SetRecording, true), {}, false},
      {"Tail Air tracking as track mode", ProtocolKind::ObsbotTailAir, act(SetAiTracking, true), {"81 01 8E 01 01 FF"}},
      {"Kato Vision tracking", ProtocolKind::KatoVision, act(SetAiTracking, true), {"81 01 7E 04 3A 02 FF"}},
      {"tracking", ProtocolKind::GenericVisca, act(SetAiTracking, false), {"81 01 8E 00 03 FF"}},
      {"full track speed with the cached pan and pitch",
       ProtocolKind::ObsbotTail2,
       act(SetTrackSpeed, 3),
       {"81 01 8E 02 03 00 07 01 05 FF"},
       true,
       {},
       [](ChannelState& s) {
         // The expected track-speed packet depends on these cached track fields, so they are set
         // before the action runs.
         s.trackPanAuto = false;
         s.trackPanSpeed = 7;
       }},
      {"auto zoom on a Tail 2", ProtocolKind::ObsbotTail2, act(SetAutoZoom, 3), {"81 01 8E 03 03 FF"}},
      {"no auto zoom on generic cameras", ProtocolKind::GenericVisca, act(SetAutoZoom, 3), {}, false},
      {"only-me", ProtocolKind::ObsbotTail2, act(SetOnlyMe, true), {"81 01 8E 04 01 FF"}},
      {"no one-push autofocus on a Tail Air", ProtocolKind::ObsbotTailAir, act(OnePushAf), {}, false},
      {"one-push white balance", ProtocolKind::GenericVisca, act(OnePushWb), {"81 01 04 10 05 FF"}},
      {"focus step under automatic focus only publishes", ProtocolKind::GenericVisca, act(StepFocus, true), {}},
      {"focus step in manual focus",
       ProtocolKind::GenericVisca,
       act(StepFocus, false),
       {"81 01 04 48 00 00 02 09 FF"},
       true,
       {},
       [](ChannelState& s) {
         // The manual focus step is computed from the cached position, so focus is switched to
         // manual and given a position first.
         s.focusAuto = false;
         s.focusPosition = 42;
       }},
      {"automatic gain without AW only publishes", ProtocolKind::GenericVisca, act(SetGainAuto, true), {}},
      {"speed confirmation reads position and zoom",
       ProtocolKind::GenericVisca,
       act(ConfirmPtzSpeed),
       {"81 09 06 12 FF", "81 09 04 47 FF"}},
  };
}

// Parameterised fixture with no state of its own; each row of visca_cases() becomes one test.
class ExecutorOnVisca : public testing::TestWithParam<ViscaCase> {};

// A fresh channel per row. The kind is set before the cached edit and the action, because the
// executor picks packets by kind.
TEST_P(ExecutorOnVisca, SendsItsPackets) {
  const ViscaCase& c = GetParam();
  ViscaChannel channel(test::timing_without_read_back());
  test::set_protocol_kind(channel, c.kind);
  if (c.cached) test::change_state(channel, c.cached);
  test::execute(channel, c.action);

  std::vector<std::string> packets;
  // Packets are turned into hex text and compared as an ordered list, so an extra packet, such as
  // a retry or read-back, fails the row.
  for (const auto& packet : channel.camera.packets()) packets.push_back(hex_text(packet));
  EXPECT_EQ(packets, c.packets);
  EXPECT_EQ(!channel.published().empty(), c.publishes);
  if (c.check) c.check(channel.state());
}

// Same name filtering as the other tables: letters and digits only.
INSTANTIATE_TEST_SUITE_P(Actions, ExecutorOnVisca, testing::ValuesIn(visca_cases()),
                         [](const testing::TestParamInfo<ViscaCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

// A drive report publishes once, after its exchange, with the outcome in it.
TEST(ExecutorOnVisca, EachDriveReportPublishesOnceAfterItsExchange) {
  ViscaChannel channel(test::scaled_timing(), {.exchange = 80ms});
  test::set_protocol_kind(channel, ProtocolKind::GenericVisca);
  // Only the first packet gets an error answer; its text appears in the first published state's
  // lastError.
  channel.camera.answer_next(tavrin::test::ViscaCamera::Answer::error(0x41));
  const channel::Action reports[] = {
      test::act(DrivePanTilt, channel::DrivePanTilt{"upLeft", 30, 30}),
      test::act(DrivePanTilt, channel::DrivePanTilt{"stop", 30, 30}),
      test::act(ZoomDrive, channel::ZoomDrive{1, 3}),
      test::act(ZoomDrive, channel::ZoomDrive{0, 0}),
      test::act(FocusDrive, channel::FocusDrive{-1, 2}),
  };
  // The publish count grows by exactly one per action, so each drive, stop, zoom and focus report
  // publishes once.
  for (std::size_t i = 0; i < std::size(reports); ++i) {
    test::execute(channel, reports[i]);
    EXPECT_EQ(channel.published().size(), i + 1);
  }
  EXPECT_EQ(channel.published().front().lastError, "Command not executable in this mode");
}

// Every answer is silent. The capitalised "Stop" is outside the names and gets a single try. The
// named "stop" takes the count from one packet to five: four tries of its own.
TEST(ExecutorOnVisca, AnUnansweredStopIsSentAgainButAnUnansweredDriveIsNot) {
  ViscaChannel channel(test::scaled_timing(), {.exchange = 80ms});
  test::set_protocol_kind(channel, ProtocolKind::GenericVisca);
  channel.camera.answer_rest(tavrin::test::ViscaCamera::Answer::silent());
  // The camera runs on its own thread: its record of a packet may come after
  // the exchange has given up on the answer.
  test::execute(channel, test::act(DrivePanTilt, channel::DrivePanTilt{"Stop", 5, 5}));
  ASSERT_TRUE(channel.camera.wait_for_packets(1));
  // The exact count, checked after the wait, shows that the first packet was not sent again.
  EXPECT_EQ(channel.camera.packets().size(), 1u);
  test::execute(channel, test::act(DrivePanTilt, channel::DrivePanTilt{"stop", 5, 5}));
  ASSERT_TRUE(channel.camera.wait_for_packets(5));
  EXPECT_EQ(channel.camera.packets().size(), 5u) << "the operator's stop is tried four times";
}

TEST(ExecutorOnVisca, WithoutALinkValuesAreStoredAndPublished) {
  // No camera is attached. The value is stored and published once, unlike the ONVIF backlight
  // without a session, which publishes nothing.
  ChannelFixture channel({}, 2, test::scaled_timing());
  test::set_protocol_kind(channel, ProtocolKind::GenericVisca);
  test::execute(channel, test::act(SetSaturation, 70));
  EXPECT_EQ(channel.state().saturation, 70);
  EXPECT_EQ(channel.published().size(), 1u);
}

// Whatever the channel's kind and links, a live camcorder session takes every
// action.
TEST(ExecutorOnVisca, ACamcorderSessionTakesEveryAction) {
  ViscaChannel channel;
  test::set_protocol_kind(channel, ProtocolKind::GenericVisca);
  tavrin::test::HcropCamera camcorder;
  auto session = std::make_shared<transport::HcropSession>("127.0.0.1", camcorder.port(), "op", "secret",
                                                           test::quick_channel_timing().hcrop.link);
  auto opened = channel.run(transport::open_hcrop_session(session));
  // On failure the error from opening the session is printed.
  ASSERT_TRUE(opened) << opened.error();
  // The commands sent while opening are counted here, so the checks below look only at commands
  // sent by the actions.
  const std::size_t opening = camcorder.camctls().size();
  // The session is put on the runtime from a coroutine run by the channel, the same way the other
  // helpers change the runtime.
  channel.run([](std::shared_ptr<ChannelRuntime> runtime,
                 std::shared_ptr<transport::HcropSession> session) -> boost::asio::awaitable<void> {
    runtime->hcrop_session = std::move(session);
    co_return;
  }(channel.runtime(), session));

  test::execute(channel, test::act(DrivePanTilt, channel::DrivePanTilt{"upLeft", 30, 30}));
  test::execute(channel, test::act(ZoomDrive, channel::ZoomDrive{-1, 20}));
  EXPECT_TRUE(channel.camera.packets().empty());
  // Both actions publish, even though no VISCA packet was sent.
  EXPECT_EQ(channel.published().size(), 2u);
  // The camcorder records commands as they arrive, so the test polls. The last one recorded
  // belongs to the zoom drive, the later of the two actions.
  ASSERT_TRUE(tavrin::test::eventually([&] { return camcorder.camctls().size() > opening; }));
  EXPECT_EQ(camcorder.camctls().back().command, "$ZmSpd:=-8");

  // At the end the session is disconnected and then dropped from the runtime.
  channel.run([](std::shared_ptr<ChannelRuntime> runtime,
                 std::shared_ptr<transport::HcropSession> session) -> boost::asio::awaitable<void> {
    co_await transport::hcrop_disconnect(session);
    (runtime->hcrop_session).reset();
  }(channel.runtime(), session));
}

}  // namespace
}  // namespace tavrin::channel::executor_visca_test

// The action executor on AW cameras: each action's requests as the stand-in
// camera receives them.
#include "integration/channel/aw_channel.hpp"
#include "integration/channel/executor_channel.hpp"
#include "support/eventually.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

// A namespace of its own: the enumerators brought in below stay in this file.
namespace tavrin::channel::executor_aw_test {
namespace {

using namespace std::chrono_literals;
using desk::ProtocolKind;
using test::act;
using test::AwChannel;
using test::ChannelFixture;
using enum ActionType;

struct AwCase {
  const char* name;
  Action action;
  std::vector<std::string> commands;
  bool publishes = true;
  bool legacy = false;
  std::function<void(const ChannelState&)> check = {};
  std::function<void(ChannelState&)> cached = {};
};

std::vector<AwCase> aw_cases() {
  return {
      {"pan then tilt", act(DrivePanTilt, channel::DrivePanTilt{"upLeft", 30, 30}), {"%23P20", "%23T80"}},
      {"a direction outside the names stops",
       act(DrivePanTilt, channel::DrivePanTilt{"", 30, 30}),
       {"%23P50", "%23T50"}},
      {"iris in the AW range",
       act(SetIris, 1000),
       {"%23AXI555"},
       true,
       false,
       [](const ChannelState& s) { EXPECT_EQ(s.iris, 1365); }},
      {"white-balance mode 3 is not an AW mode",
       act(SetWbMode, 3),
       {},
       false,
       false,
       [](const ChannelState& s) { EXPECT_EQ(s.wbMode, 0); }},
      {"white-balance mode",
       act(SetWbMode, 5),
       {"OAW:5"},
       true,
       false,
       [](const ChannelState& s) { EXPECT_EQ(s.wbMode, 5); }},
      {"zoom tele", act(ZoomDrive, channel::ZoomDrive{1, 9}), {"%23Z59"}},
      {"zoom wide at full speed", act(ZoomDrive, channel::ZoomDrive{-1, 60}), {"%23Z01"}},
      {"focus stop", act(FocusDrive, channel::FocusDrive{0, 9}), {"%23F50"}},
      {"preset 1", act(RecallPreset, 1), {"%23R00"}},
      {"preset 150", act(RecallPreset, 150), {"%23R99"}},
      {"store preset", act(StorePreset, 12), {"%23M11"}},
      {"clearing a preset only forgets it",
       act(ClearPreset, 4),
       {},
       true,
       false,
       [](const ChannelState& s) { EXPECT_EQ(s.lastPreset, std::nullopt); },
       [](ChannelState& s) { s.lastPreset = 4; }},
      {"speed confirmation", act(ConfirmPtzSpeed), {}, false},
      {"shutter", act(SetShutter, 20), {}, false},
      {"shutter nudged", act(NudgeShutter, true), {"OSJ:04:01"}},
      {"legacy brightness",
       act(SetBrightness, 200),
       {"OTP:12C"},
       true,
       true,
       [](const ChannelState& s) { EXPECT_EQ(s.brightness, 150); }},
      {"brightness", act(SetBrightness, -20), {"OSJ:0F:7EC"}},
      {"saturation only on legacy cameras", act(SetSaturation, 20), {}, false},
      {"legacy saturation",
       act(SetSaturation, -120),
       {"OSD:B0:1D"},
       true,
       true,
       [](const ChannelState& s) { EXPECT_EQ(s.saturation, -99); }},
      {"automatic gain",
       act(SetGainAuto, true),
       {"OGU:80"},
       true,
       false,
       [](const ChannelState& s) { EXPECT_EQ(s.gainLabel, "AGC"); }},
      {"gain nudged up from automatic",
       act(NudgeIso, true),
       {"OGU:08"},
       true,
       false,
       {},
       [](ChannelState& s) { s.gainRaw = 128; }},
      {"legacy gain nudged up stays within 44",
       act(NudgeIso, true),
       {"OGU:2C"},
       true,
       true,
       {},
       [](ChannelState& s) { s.gainRaw = 44; }},
      {"automatic exposure", act(SetExposureAuto, true), {"ORS:1"}},
      {"backlight", act(SetBacklight, false), {"OSE:73:0"}},
      {"legacy colour temperature",
       act(SetColorTemperature, 5649),
       {"OSD:B1:05C"},
       true,
       true,
       [](const ChannelState& s) { EXPECT_EQ(s.colorTemperature, 5600); }},
      {"colour temperature on current cameras", act(SetColorTemperature, 5649), {}, false},
      {"tracking", act(SetAiTracking, true), {"OSL:B6:1"}},
      {"one-push white balance", act(OnePushWb), {"OWS"}},
      {"one-push autofocus", act(OnePushAf), {"OSE:69:1"}},
      {"home", act(Home), {"%23APC80008000"}},
  };
}

// Parameterised fixture with no state of its own; each row of aw_cases() becomes one test.
class ExecutorOnAw : public testing::TestWithParam<AwCase> {};

// Each row gets a fresh AwChannel, so no cached value or recorded command carries over from an
// earlier row. The cached edit runs before the action because some commands are computed from
// cached values: the gain nudges give different commands for a cached gainRaw of 128 and of 44.
TEST_P(ExecutorOnAw, SendsItsCommands) {
  const AwCase& c = GetParam();
  AwChannel channel(ProtocolKind::PanasonicAW, c.legacy);
  if (c.cached) test::change_state(channel, c.cached);
  test::execute(channel, c.action);
  // The comparison is exact and ordered, so an extra, missing or reordered command fails the row.
  EXPECT_EQ(channel.commands(), c.commands);
  // Only whether anything was published is checked, not how many times.
  EXPECT_EQ(!channel.published().empty(), c.publishes);
  if (c.check) c.check(channel.state());
}

// Keeps only the letters and digits of each row's name, because gtest parameter names may not hold
// spaces or punctuation. The cast to unsigned char keeps std::isalnum defined for bytes above 127.
// Two rows whose names differ only in punctuation would get the same name.
INSTANTIATE_TEST_SUITE_P(Actions, ExecutorOnAw, testing::ValuesIn(aw_cases()),
                         [](const testing::TestParamInfo<AwCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

// The pan gets an error body and the tilt an HTTP 500. The tilt is still sent, both requests count
// as failed, lastError keeps the later failure, and the state is published only once, after both.
TEST(ExecutorOnAw, TheTiltIsSentAlsoWhenThePanFailedAndTheLastFailureStays) {
  AwChannel channel;
  channel.camera.answer("aw_ptz", "%23P20", {.body = "er2"});
  channel.camera.answer("aw_ptz", "%23T80", {.status = 500});
  test::execute(channel, test::act(DrivePanTilt, channel::DrivePanTilt{"upLeft", 30, 30}));
  EXPECT_EQ(channel.commands(), (std::vector<std::string>{"%23P20", "%23T80"}));
  const ChannelState state = channel.state();
  EXPECT_EQ(state.diagnostics.requestsFailed, 2u);
  ASSERT_TRUE(state.lastError.has_value());
  EXPECT_NE(state.lastError->find("500"), std::string::npos) << *state.lastError;
  EXPECT_EQ(channel.published().size(), 1u) << "published once, at the end";
}

TEST(ExecutorOnAw, AFocusStepStopsTheMotorAMomentLater) {
  AwChannel channel;
  channel.camera.answer("aw_ptz", "%23F60", {.body = "fS60"});
  test::execute(channel, test::act(StepFocus, true));
  ASSERT_TRUE(tavrin::test::eventually([&] { return channel.commands().size() == 2; }));
  EXPECT_EQ(channel.commands(), (std::vector<std::string>{"%23F60", "%23F50"}));
  EXPECT_EQ(channel.state().lastError, std::nullopt);
}

// Mode 16 differs from the mode-3 row in one way only: it also leaves the recorded state alone, so
// nothing at all is observable.
TEST(ExecutorOnAw, ManualRbWhiteBalanceIsLeftAlone) {
  AwChannel channel;
  test::execute(channel, test::act(SetWbMode, 16));
  EXPECT_TRUE(channel.commands().empty());
  EXPECT_TRUE(channel.published().empty());
}

}  // namespace
}  // namespace tavrin::channel::executor_aw_test

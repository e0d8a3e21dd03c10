// The action executor on ONVIF cameras: each action's SOAP operations as the
// stand-in device receives them.
#include "channel/channel.hpp"
#include "integration/channel/executor_channel.hpp"
#include "integration/channel/onvif_channel.hpp"
#include "peers/onvif_device.hpp"
#include "transport/onvif/onvif_soap.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

// A namespace of its own: the enumerators brought in below stay in this file.
namespace tavrin::channel::executor_onvif_test {
namespace {

using desk::ProtocolKind;
using tavrin::test::OnvifDevice;
using test::act;
using test::OnvifChannel;
using test::ChannelFixture;
using enum ActionType;

// Each expectation pairs an operation name, matched exactly, with a fragment that only has to
// appear somewhere in that request's body. An empty fragment, as used for Stop, accepts any body.
struct OnvifCase {
  const char* name;
  Action action;
  // Each sent operation with a piece of its body.
  std::vector<std::pair<std::string, std::string>> sent;
  bool publishes = true;
  std::function<void(const ChannelState&)> check = {};
  std::function<void(ChannelState&)> cached = {};
};

// Builds the opening of the PanTilt element with the transport's own number formatter, so the
// expected text matches however doubles are written. The tag is left unclosed so that any later
// attributes do not break the match.
std::string pan_tilt(double x, double y) {
  return "<tt:PanTilt x=\"" + transport::format_soap_number(x) + "\" y=\"" + transport::format_soap_number(y) + "\"";
}

// The Zoom counterpart of pan_tilt, also left unclosed.
std::string zoom(double x) { return "<tt:Zoom x=\"" + transport::format_soap_number(x) + "\""; }

// The expected numbers are the executor's mappings as the rows record them: speed 30 gives ±1.0,
// pan speed 12 gives 0.5, tilt speed 0 gives y 0.0, and a zoom ratio of 6.5 gives 0.5. Setting
// exposure to manual sends two SetImagingSettings requests: first the mode, then a gain taken from
// the cached iso (800 gives 8, 50 gives 0). The capitalised "Stop" is not one of the names, so it
// stops as well.
std::vector<OnvifCase> onvif_cases() {
  return {
      {"pan-tilt up-left at full speed",
       act(DrivePanTilt, channel::DrivePanTilt{"upLeft", 30, 30}),
       {{"ContinuousMove", pan_tilt(-1.0, 1.0)}}},
      {"pan-tilt right at half speed",
       act(DrivePanTilt, channel::DrivePanTilt{"right", 12, 0}),
       {{"ContinuousMove", pan_tilt(0.5, 0.0)}}},
      {"pan-tilt stop", act(DrivePanTilt, channel::DrivePanTilt{"stop", 30, 30}), {{"Stop", ""}}},
      {"a direction outside the names stops", act(DrivePanTilt, channel::DrivePanTilt{"Stop", 30, 30}), {{"Stop", ""}}},
      {"zoom tele", act(ZoomDrive, channel::ZoomDrive{1, 9}), {{"ContinuousMove", zoom(1.0)}}},
      {"zoom stop", act(ZoomDrive, channel::ZoomDrive{0, 9}), {{"Stop", ""}}},
      {"zoom ratio", act(SetZoom, 6.5), {{"AbsoluteMove", zoom(0.5)}}},
      {"manual exposure with the gain of ISO 800",
       act(SetExposureAuto, false),
       {{"SetImagingSettings", "<tt:Mode>MANUAL</tt:Mode>"}, {"SetImagingSettings", "<tt:Gain>8</tt:Gain>"}},
       true,
       {},
       [](ChannelState& s) { s.iso = 800; }},
      {"manual exposure below ISO 100 has no gain",
       act(SetExposureAuto, false),
       {{"SetImagingSettings", "<tt:Mode>MANUAL</tt:Mode>"}, {"SetImagingSettings", "<tt:Gain>0</tt:Gain>"}},
       true,
       {},
       [](ChannelState& s) { s.iso = 50; }},
      {"brightness on the 0..15 scale",
       act(SetBrightness, 200),
       {{"SetImagingSettings", "<tt:Brightness>15<"}},
       true,
       [](const ChannelState& s) { EXPECT_EQ(s.brightness, 100); }},
      {"saturation rounds halves up", act(SetSaturation, 50), {{"SetImagingSettings", "<tt:ColorSaturation>8<"}}},
      {"iris within 0..13", act(SetIris, 40), {{"SetImagingSettings", "<tt:Iris>13<"}}},
      {"exposure time within 5..21", act(SetExposureTime, 1), {{"SetImagingSettings", "<tt:ExposureTime>5<"}}},
      {"automatic white balance", act(SetWbMode, 0), {{"SetImagingSettings", "<tt:Mode>AUTO</tt:Mode>"}}},
      {"other white-balance modes are only stored",
       act(SetWbMode, 5),
       {},
       false,
       [](const ChannelState& s) { EXPECT_EQ(s.wbMode, 5); }},
      {"preset 3 is token 2", act(RecallPreset, 3), {{"GotoPreset", ">2<"}}},
      {"home", act(Home), {{"GotoHomePosition", ""}}},
      {"speed confirmation", act(ConfirmPtzSpeed), {}, false},
      {"no recording", act(SetRecording, true), {}, false, [](const ChannelState& s) { EXPECT_FALSE(s.isRecording); }},
  };
}

// Parameterised fixture with no state of its own; each row of onvif_cases() becomes one test.
class ExecutorOnOnvif : public testing::TestWithParam<OnvifCase> {};

// A fresh OnvifChannel per row; the cached edit runs before the action, as the ISO rows need.
TEST_P(ExecutorOnOnvif, SendsItsOperations) {
  const OnvifCase& c = GetParam();
  OnvifChannel channel;
  if (c.cached) test::change_state(channel, c.cached);
  test::execute(channel, c.action);
  const auto sent = channel.sent();
  // Asserting the count first keeps the indexed loop below from reading past either vector.
  ASSERT_EQ(sent.size(), c.sent.size());
  for (std::size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(sent[i].operation, c.sent[i].first);
    // On a mismatch the whole body is printed, so the actual formatting can be seen.
    EXPECT_NE(sent[i].body.find(c.sent[i].second), std::string::npos) << sent[i].body;
  }
  EXPECT_EQ(!channel.published().empty(), c.publishes);
  if (c.check) c.check(channel.state());
}

// Same name filtering as the other tables: letters and digits only.
INSTANTIATE_TEST_SUITE_P(Actions, ExecutorOnOnvif, testing::ValuesIn(onvif_cases()),
                         [](const testing::TestParamInfo<OnvifCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

// Every SetImagingSettings request is answered with a SOAP fault. The gain is still sent after the
// mode fails, both failures are counted, lastError carries the fault's reason after a fixed
// prefix, and the state is published once.
TEST(ExecutorOnOnvif, TheGainIsSentAfterAFailedModeAndTheLastFailureStays) {
  OnvifChannel channel;
  channel.device.answer("SetImagingSettings", {.body = OnvifDevice::fault("No exposure control")});
  test::execute(channel, test::act(SetExposureAuto, false));
  EXPECT_EQ(channel.sent().size(), 2u);
  const ChannelState state = channel.state();
  EXPECT_EQ(state.diagnostics.requestsFailed, 2u);
  EXPECT_EQ(state.lastError, "Camera refused: No exposure control");
  EXPECT_EQ(channel.published().size(), 1u);
}

// Two actions entering back to back while the camera holds its answer to the
// first: the second's request reaches the camera only after that answer, or
// after the first has timed out, so a stop cannot overtake its drive nor an
// older slider value land after a newer one.
TEST(ExecutorOnOnvif, AnActionsRequestWaitsForTheExchangeOfTheActionBefore) {
  using namespace std::chrono_literals;
  // The drive and the stop share their speeds, so they differ only in direction.
  const Action drive = test::act(DrivePanTilt, channel::DrivePanTilt{"left", 24, 23});
  const Action stop = test::act(DrivePanTilt, channel::DrivePanTilt{"stop", 24, 23});
  struct Case {
    const char* name;
    Action first;
    Action second;
    const char* held;  // the first's operation, answered late
    bool silent;       // its answer never comes: the first times out
    std::pair<std::string, std::string> bodies;  // a piece of each request's body, in order
  };
  // The third case leaves the first request unanswered, so the ordering also holds when the first
  // request times out.
  const Case cases[] = {
      {"a drive and its stop", drive, stop, "ContinuousMove", false, {"ContinuousMove", "tptz:Stop"}},
      {"two slider values", test::act(SetBrightness, 20), test::act(SetBrightness, 80), "SetImagingSettings", false,
       {"<tt:Brightness>3<", "<tt:Brightness>12<"}},
      {"a drive that times out and its stop", drive, stop, "ContinuousMove", true, {"ContinuousMove", "tptz:Stop"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The silent case shortens the head and answer limits to 300 ms so the first request times out
    // quickly. The other cases keep the default limits, so the 300 ms late answer still arrives in
    // time.
    OnvifChannel channel(c.silent ? transport::OnvifRequestTiming{.head = 300ms, .answer = 300ms}
                                  : transport::OnvifRequestTiming{});
    // A late answer is an empty response element for the held operation, sent after 300 ms.
    OnvifDevice::Answer late{.body = OnvifDevice::envelope("<" + std::string(c.held) + "Response/>"), .delay = 300ms};
    channel.device.answer(c.held, c.silent ? OnvifDevice::Answer{.silent = true} : late);
    // Both entries are made before either is run. Running them in turn then waits for each one to
    // finish.
    auto first = enter_channel(channel.runtime(), execute_action(channel.runtime(), c.first));
    auto second = enter_channel(channel.runtime(), execute_action(channel.runtime(), c.second));
    channel.run(std::move(first));
    channel.run(std::move(second));

    // Only the two actions' requests are expected: one each, and no retry.
    const auto sent = channel.sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NE(sent[0].body.find(c.bodies.first), std::string::npos) << sent[0].body;
    EXPECT_NE(sent[1].body.find(c.bodies.second), std::string::npos) << sent[1].body;
    const ChannelState state = channel.state();
    // The failure count stays at one, while the later success empties lastError.
    if (c.silent) {
      // The time-out was recorded before the second's answer cleared it.
      EXPECT_EQ(state.diagnostics.requestsFailed, 1u);
      EXPECT_EQ(state.lastError, std::nullopt);
    } else {
      // Exchanges are indexed from the channel's first one. Skipping connect_requests lands on the
      // first action's exchange, and the next index is the second action's. A later arrival than
      // the first answer shows that the second request waited.
      const auto exchanges = channel.device.exchanges();
      const auto& answered = exchanges.at(channel.connect_requests);
      ASSERT_TRUE(answered.answered.has_value());
      EXPECT_GE(exchanges.at(channel.connect_requests + 1).arrived, *answered.answered);
      EXPECT_EQ(state.diagnostics.requestsFailed, 0u);
    }
  }
}

// A bare fixture with only the kind set to ONVIF and no device. The value is kept in state, but
// nothing is published, unlike the VISCA case without a link, which publishes.
TEST(ExecutorOnOnvif, WithoutASessionBacklightIsStoredButNotPublished) {
  ChannelFixture channel;
  test::set_protocol_kind(channel, ProtocolKind::Onvif);
  test::execute(channel, test::act(SetBacklight, true));
  EXPECT_TRUE(channel.state().backlight);
  EXPECT_TRUE(channel.published().empty());
}

}  // namespace
}  // namespace tavrin::channel::executor_onvif_test

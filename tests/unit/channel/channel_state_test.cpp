/*
 * Tests the JSON text of a channel's state. The checks cover every default in its fixed key order;
 * null for empty optionals and NaN; escaped quotes; exact 32- and 64-bit unsigned counters; and
 * that each camera setting keeps its own key. Also checks the name of each channel status.
 */
#include "channel/channel_state.hpp"
#include "desk/desk_json_read.hpp"
#include "desk/desk_json_write.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>

namespace tavrin::channel {
namespace {

// The whole text is compared, so a changed default, key name or key order fails here.
TEST(SerializeChannelState, NewChannelHasTheDefaultsInKeyOrder) {
  EXPECT_EQ(serialize_channel_state(ChannelState{}),
            R"({"status":"offline","statusDetail":"","lastError":null,"exposureAuto":true,"shutterCode":30,)"
            R"("exposureTime":5,"iris":13,"iso":100,"gainRaw":0,"backlight":false,"exposureCompensation":9,)"
            R"("flicker":1,"wbMode":0,"colorTemperature":5600,"redGain":128,"blueGain":128,"rbRed":18,"rbBlue":18,)"
            R"("focusAuto":true,"focusPosition":50,"brightness":50,"contrast":50,"saturation":50,"sharpness":50,)"
            R"("hue":50,"imageStyle":0,"panDegrees":0.0,"tiltDegrees":0.0,"zoomRatio":1.0,"wbChannel":"",)"
            R"("gainLabel":"","shutterLabel":"","awLegacy":false,"focusLabel":"","isRecording":false,)"
            R"("recordSeconds":0,"card":null,"orientation":0,"aiTracking":false,"trackMode":0,"trackSpeed":2,)"
            R"("trackPanAuto":true,"trackPanSpeed":5,"trackPitchAuto":true,"trackPitchSpeed":5,"autoZoom":0,)"
            R"("onlyMe":false,"convergingShutter":false,"supportsDirectShutter":null,"lastPreset":null,)"
            R"("diagnostics":{"feedback":{},"unsupported":[],"repliesReceived":0,"requestsFailed":0,)"
            R"("staleReplies":0,"roundTripMs":0.0,"lastReplyAt":null,"lastReplyHex":""}})");
}

// Each value tests one writing rule. Embedded quotes must be escaped. NaN becomes null. The
// largest uint32 and uint64 values must come out exact. A present card becomes an object.
TEST(SerializeChannelState, WritesOptionalsNonFiniteNumbersAndLargeCounters) {
  ChannelState state;
  state.status = ChannelStatus::Failed;
  state.statusDetail = "No reply";
  state.lastError = "Cannot reach 10.0.0.9 \"cam\"";
  state.panDegrees = std::numeric_limits<double>::quiet_NaN();
  state.tiltDegrees = -12.25;
  state.card = CardStatus{true, 3600};
  state.supportsDirectShutter = false;
  state.lastPreset = -3;
  state.recordSeconds = 4294967295u;
  state.diagnostics.feedback = {{"Iris", "13"}, {"Gain", "ISO 300"}};
  state.diagnostics.unsupported = {"Hue"};
  state.diagnostics.requestsFailed = std::numeric_limits<std::uint64_t>::max();
  state.diagnostics.lastReplyAt = 1700000000123u;

  const auto text = serialize_channel_state(state);
  EXPECT_NE(text.find(R"("status":"failed","statusDetail":"No reply","lastError":"Cannot reach 10.0.0.9 \"cam\"")"),
            std::string::npos);
  EXPECT_NE(text.find(R"("panDegrees":null,"tiltDegrees":-12.25,)"), std::string::npos);
  EXPECT_NE(text.find(R"("recordSeconds":4294967295,"card":{"present":true,"secondsLeft":3600},)"),
            std::string::npos);
  EXPECT_NE(text.find(R"("supportsDirectShutter":false,"lastPreset":-3,)"), std::string::npos);
  EXPECT_NE(text.find(R"("requestsFailed":18446744073709551615,)"), std::string::npos);
  EXPECT_NE(text.find(R"("lastReplyAt":1700000000123,)"), std::string::npos);

  // ordered_json keeps the written order, so the last of the 51 top-level keys is diagnostics. Its
  // feedback reads Gain before Iris, although Iris was given first.
  const auto json = nlohmann::ordered_json::parse(text);
  EXPECT_EQ(json.size(), 51u);
  EXPECT_EQ(json.back().at("feedback"), (nlohmann::ordered_json{{"Gain", "ISO 300"}, {"Iris", "13"}}));
  EXPECT_EQ(json.back().at("unsupported"), nlohmann::ordered_json::array({"Hue"}));
}

// A setting added to the camera's settings must reach the page's state too.
TEST(SerializeChannelState, CarriesEveryCameraSettingUnderItsOwnKey) {
  // Every setting gets a distinct value: booleans become true and all others count up from 1001. A
  // setting written under another setting's key would then show a wrong value.
  nlohmann::ordered_json distinct = desk::to_json(desk::CameraSettings{});
  int next = 1000;
  for (auto& [key, value] : distinct.items()) value = value.is_boolean() ? nlohmann::ordered_json(true) : nlohmann::ordered_json(++next);
  const std::string text = distinct.dump();
  core::JsonReader in(text);
  desk::CameraSettings settings;
  ASSERT_TRUE(read_json(in, settings));

  ChannelState state;
  // ChannelState derives from CameraSettings, so this assigns only the settings part.
  static_cast<desk::CameraSettings&>(state) = settings;
  const auto json = to_json(state);
  for (const auto& [key, value] : distinct.items()) EXPECT_EQ(json.value(key, nlohmann::ordered_json()), value) << key;
}

// Each status name must match the text used in the serialized "status" field.
TEST(ChannelStatusName, NamesEveryStatus) {
  EXPECT_EQ(channel_status_name(ChannelStatus::Offline), "offline");
  EXPECT_EQ(channel_status_name(ChannelStatus::Connecting), "connecting");
  EXPECT_EQ(channel_status_name(ChannelStatus::Online), "online");
  EXPECT_EQ(channel_status_name(ChannelStatus::Failed), "failed");
}

}  // namespace
}  // namespace tavrin::channel

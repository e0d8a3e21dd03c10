#include "channel/runtime/channel_session.hpp"
#include "integration/channel/channel_camera_fixture.hpp"
#include "peers/onvif_device.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace tavrin::channel {
namespace {

using namespace std::chrono_literals;
using tavrin::test::eventually;
using tavrin::test::OnvifDevice;
using test::ChannelFixture;
using test::has_published;
using test::quick_channel_timing;
using test::status_trail;

// Pads the host with spaces and a tab; the connects below still reach the device, so that padding
// must be tolerated.
desk::ChannelConfig onvif_camera(const OnvifDevice& device) {
  desk::ChannelConfig config;
  config.isEnabled = true;
  config.protocolKind = desk::ProtocolKind::Onvif;
  config.host = "  " + device.host() + "\t";
  config.port = device.port();
  return config;
}

// Operation names in the order the device received them.
std::vector<std::string> operations(const OnvifDevice& device) {
  std::vector<std::string> out;
  for (const auto& request : device.requests()) out.push_back(request.operation);
  return out;
}

std::size_t count_of(const OnvifDevice& device, const std::string& operation) {
  const auto all = operations(device);
  return static_cast<std::size_t>(std::count(all.begin(), all.end(), operation));
}

// Reads the session pointer inside a coroutine run by the channel, not directly from the test
// thread.
bool has_onvif_session(ChannelFixture& channel) {
  return channel.run([](std::shared_ptr<ChannelRuntime> runtime) -> boost::asio::awaitable<bool> {
    co_return static_cast<bool>(runtime->onvif_session);
  }(channel.runtime()));
}

TEST(OnvifSession, WithoutImagingGoesOnlineAndPollsOnlyThePosition) {
  OnvifDevice device;
  // The third service address is nullopt, so the capabilities offer no imaging service.
  device.answer("GetCapabilities", {.body = OnvifDevice::capabilities(device.service_address("ptz"),
                                                                      device.service_address("media"), std::nullopt)});
  ChannelFixture channel(onvif_camera(device), 2, quick_channel_timing());
  channel.run(connect_channel_session(channel.runtime()));
  // Waits for several replies so that at least a few status polls have completed before the
  // disconnect.
  ASSERT_TRUE(eventually([&] { return channel.state().diagnostics.repliesReceived >= 3; }));
  EXPECT_TRUE(has_onvif_session(channel));
  channel.run(disconnect_channel_session(channel.runtime()));

  const auto requests = device.requests();
  // One capabilities request, one profiles request and then at least three status polls.
  ASSERT_GE(requests.size(), 5u);
  EXPECT_EQ(requests[0].operation, "GetCapabilities");
  EXPECT_EQ(requests[0].path, "/onvif/device_service");
  EXPECT_NE(requests[0].body.find("<tds:Category>All</tds:Category>"), std::string::npos);
  EXPECT_EQ(requests[1].operation, "GetProfiles");
  EXPECT_EQ(requests[1].path, "/onvif/media");
  // From index 2 on every request is a status poll for the profile token; no imaging request ever
  // appears.
  for (std::size_t i = 2; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i].operation, "GetStatus");
    EXPECT_EQ(requests[i].path, "/onvif/ptz");
    EXPECT_NE(requests[i].body.find("<tptz:ProfileToken>main_profile</tptz:ProfileToken>"), std::string::npos);
  }
  // The trail starts offline, passes connecting and online, and the disconnect brings it back to
  // offline.
  EXPECT_EQ(status_trail(channel.published()), (std::vector<std::string>{"offline", "connecting", "online", "offline"}));

  const ChannelState state = channel.state();
  // The state holds converted position values, while the feedback lines below keep the device's
  // raw numbers.
  EXPECT_EQ(state.panDegrees, 90);
  EXPECT_EQ(state.tiltDegrees, -45);
  EXPECT_DOUBLE_EQ(state.zoomRatio, 3.2);
  EXPECT_EQ(state.diagnostics.feedback.at("Pan/tilt"), "x 0.500  y -0.250");
  EXPECT_EQ(state.diagnostics.feedback.at("Zoom"), "0.200");
  // With no imaging service there is no exposure line at all.
  EXPECT_FALSE(state.diagnostics.feedback.contains("Exposure"));
  EXPECT_GE(state.diagnostics.repliesReceived, 3u);
  // lastReplyAt must hold a real wall-clock time in milliseconds; value_or(0) makes an unset value
  // fail.
  EXPECT_GT(state.diagnostics.lastReplyAt.value_or(0), 1'600'000'000'000u);
  EXPECT_FALSE(has_onvif_session(channel)) << "a disconnect clears the session";
}

TEST(OnvifSession, ReadsTheImagingSettingsOfTheFirstVideoSource) {
  OnvifDevice device;
  ChannelFixture channel(onvif_camera(device), 2, quick_channel_timing());
  channel.run(connect_channel_session(channel.runtime()));
  // Two imaging reads show the imaging settings are polled repeatedly, not read once at connect.
  ASSERT_TRUE(eventually([&] { return count_of(device, "GetImagingSettings") >= 2; }));
  channel.run(disconnect_channel_session(channel.runtime()));

  for (const auto& request : device.requests()) {
    if (request.operation != "GetImagingSettings") continue;
    EXPECT_EQ(request.path, "/onvif/imaging");
    // Each imaging request names the first video source's token.
    EXPECT_NE(request.body.find("<timg:VideoSourceToken>vsc_main</timg:VideoSourceToken>"), std::string::npos);
  }
  const ChannelState state = channel.state();
  EXPECT_FALSE(state.exposureAuto);
  EXPECT_EQ(state.iso, 400);
  EXPECT_EQ(state.exposureTime, 12);
  EXPECT_EQ(state.iris, 3);
  EXPECT_FALSE(state.backlight);
  EXPECT_EQ(state.brightness, 53);
  EXPECT_EQ(state.contrast, 60);
  EXPECT_EQ(state.saturation, 47);
  EXPECT_EQ(state.sharpness, 40);
  EXPECT_EQ(state.wbMode, 16);
  EXPECT_EQ(state.rbRed, 140);
  EXPECT_EQ(state.rbBlue, 120);
  // wb_manual lives in the runtime and not in the published state, so it is read via read_field.
  EXPECT_TRUE(channel.read_field(&ChannelRuntime::wb_manual));
  EXPECT_EQ(state.diagnostics.feedback.at("Exposure"), "manual gain 5");
  EXPECT_EQ(state.diagnostics.feedback.at("White balance"), "manual Cr 140 Cb 120");
}

TEST(OnvifSession, ACameraWithoutItsServicesOrProfileNeverGoesOnline) {
  const std::string no_profile =
      OnvifDevice::envelope("<trt:GetProfilesResponse xmlns:trt=\"http://www.onvif.org/ver10/media/wsdl\">"
                            "<trt:Profiles><Name>x</Name></trt:Profiles></trt:GetProfilesResponse>");
  // One device setup per case and the error the channel must report for it.
  struct Case {
    bool ptz, media;
    std::optional<std::string> profiles;
    std::string error;
  };
  // A profile with no token and a body that is not XML both count as no media profile.
  const Case cases[] = {{false, true, std::nullopt, "Camera has no PTZ service"},
                        {true, false, std::nullopt, "Camera has no Media service"},
                        {true, true, no_profile, "Camera has no media profile"},
                        {true, true, "<not xml", "Camera has no media profile"}};
  for (const auto& c : cases) {
    // A fresh device and channel per case, so no case sees another's requests.
    OnvifDevice device;
    device.answer("GetCapabilities",
                  {.body = OnvifDevice::capabilities(c.ptz ? std::optional(device.service_address("ptz")) : std::nullopt,
                                                     c.media ? std::optional(device.service_address("media"))
                                                             : std::nullopt,
                                                     device.service_address("imaging"))});
    if (c.profiles) device.answer("GetProfiles", {.body = *c.profiles});
    ChannelFixture channel(onvif_camera(device), 2, quick_channel_timing());
    channel.run(connect_channel_session(channel.runtime()));
    // The second attempt follows the back-off.
    ASSERT_TRUE(eventually([&] { return count_of(device, "GetCapabilities") >= 2; })) << c.error;
    channel.run(disconnect_channel_session(channel.runtime()));
    EXPECT_FALSE(has_published(channel, ChannelStatus::Online)) << c.error;
    EXPECT_TRUE(has_published(channel, ChannelStatus::Failed, c.error)) << c.error;
    EXPECT_EQ(channel.state().lastError, c.error);
    // The session never got far enough to poll status.
    EXPECT_EQ(count_of(device, "GetStatus"), 0u) << c.error;
  }
}

TEST(OnvifSession, OnlyFourFailedPositionsInARowEndTheSession) {
  OnvifDevice device;
  // A SOAP fault with HTTP 500; the fault text ends up in lastError below.
  const OnvifDevice::Answer refused{.body = OnvifDevice::fault("busy"), .status = 500};
  device.answer("GetStatus", refused);
  auto timing = quick_channel_timing();
  timing.onvif.poll = 250ms;  // room to change the answer between two queries
  ChannelFixture channel(onvif_camera(device), 2, timing);
  channel.run(connect_channel_session(channel.runtime()));

  // Three refused polls, then the answer switches to success before the fourth.
  ASSERT_TRUE(eventually([&] { return count_of(device, "GetStatus") >= 3; }));
  device.answer("GetStatus", OnvifDevice::Answer{.body = OnvifDevice::envelope(
                                                     "<GetStatusResponse><PTZStatus><Position>"
                                                     "<PanTilt x=\"0\" y=\"0\"/><Zoom x=\"0\"/>"
                                                     "</Position></PTZStatus></GetStatusResponse>")});
  ASSERT_TRUE(eventually([&] { return channel.state().diagnostics.repliesReceived >= 1; }));
  const auto requests_before = channel.state().diagnostics.requestsFailed;
  // Exactly three failures: the switch above reached the device before a fourth poll, and the
  // success reset the run of failures without ending the session.
  EXPECT_EQ(requests_before, 3u);
  EXPECT_EQ(channel.state().lastError, "Camera refused: busy");
  EXPECT_FALSE(has_published(channel, ChannelStatus::Failed, "No reply"));

  // Refusing again starts a new run; four failures in a row end the session with "No reply".
  device.answer("GetStatus", refused);
  ASSERT_TRUE(eventually([&] { return has_published(channel, ChannelStatus::Failed, "No reply"); }));
  for (const auto& state : channel.published()) {
    if (state.status != ChannelStatus::Failed) continue;
    // Seven failures in the first failed state: the earlier three plus the four that ended the
    // session.
    EXPECT_EQ(state.diagnostics.requestsFailed, 7u);
    break;
  }
  // The failure clears the session before the retry builds a new one.
  EXPECT_FALSE(has_onvif_session(channel));
  // The retry: the camera is asked for its services again.
  ASSERT_TRUE(eventually([&] { return count_of(device, "GetCapabilities") >= 2; }));
  channel.run(disconnect_channel_session(channel.runtime()));
  const auto trail = status_trail(channel.published());
  ASSERT_GE(trail.size(), 5u);
  EXPECT_EQ(std::vector(trail.begin(), trail.begin() + 5),
            (std::vector<std::string>{"offline", "connecting", "online", "failed No reply", "connecting"}));
}

TEST(OnvifSession, ADisconnectWhileAPollWaitsForItsAnswerIsNoError) {
  OnvifDevice device;
  // The device never answers GetStatus, so the first poll is left waiting.
  device.answer("GetStatus", {.silent = true});
  ChannelFixture channel(onvif_camera(device), 2, quick_channel_timing());
  channel.run(connect_channel_session(channel.runtime()));
  ASSERT_TRUE(eventually([&] { return count_of(device, "GetStatus") == 1; }));
  channel.run(disconnect_channel_session(channel.runtime()));
  const ChannelState state = channel.state();
  // Disconnecting during that wait leaves the channel offline with no error and no failed request
  // counted.
  EXPECT_EQ(state.status, ChannelStatus::Offline);
  EXPECT_EQ(state.lastError, std::nullopt);
  EXPECT_EQ(state.diagnostics.requestsFailed, 0u);
}

}  // namespace
}  // namespace tavrin::channel

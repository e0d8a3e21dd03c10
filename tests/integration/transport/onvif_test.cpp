/*
 * Integration tests for the ONVIF session functions, run against a local OnvifDevice that records
 * each request (path, SOAP operation, content type, body) and replies with default or
 * per-operation overridden answers. Each test usually connects first: GetCapabilities and then
 * GetProfiles fill in the session's service addresses and tokens. It then calls PTZ or imaging
 * operations and checks both the returned results and the recorded requests. Request bodies are
 * checked for well-formed XML with xmllint.
 */
#include <gtest/gtest.h>

#include "core/runtime.hpp"

#include "peers/onvif_device.hpp"
#include "support/run_async.hpp"
#include "support/xmllint.hpp"
#include "transport/onvif/onvif_imaging.hpp"
#include "transport/onvif/onvif_ptz.hpp"
#include "transport/onvif/onvif_session.hpp"

namespace tavrin::transport {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using test::OnvifDevice;

// Every SOAP request the session sends must carry exactly this SOAP 1.2 media type, charset
// included.
const std::string kSoapContentType = "application/soap+xml; charset=utf-8";

// The fixture owns the Runtime whose executor runs every coroutine under test, so a test's calls
// share one runtime.
class OnvifTest : public ::testing::Test {
 protected:
  // Blocks the test thread until the awaitable has finished on the runtime's executor, then hands
  // back its value, so tests can compare coroutine results directly.
  template <typename T>
  T run(boost::asio::awaitable<T> task) {
    return test::run_async(runtime_.executor(), std::move(task));
  }

  core::Result<void> connect(OnvifSession& session) { return run(onvif_connect(session)); }

 private:
  core::Runtime runtime_;
};

// Collects the operation names in the order the device received them, so a test can compare the
// whole call order in one assertion.
std::vector<std::string> operations(const OnvifDevice& device) {
  std::vector<std::string> out;
  for (const auto& request : device.requests()) out.push_back(request.operation);
  return out;
}

TEST_F(OnvifTest, ConnectFindsServicesAndTheFirstProfile) {
  OnvifDevice device;
  // The host is padded with a space and a newline, yet connect succeeds, so the session trims the
  // host before using it.
  OnvifSession session(" " + device.host() + "\n", device.port());
  ASSERT_EQ(connect(session), core::Result<void>());
  EXPECT_EQ(session.ptz_address.get(), device.service_address("ptz"));
  EXPECT_EQ(session.profile_token.get(), "main_profile");
  EXPECT_EQ(session.imaging_address.get(), device.service_address("imaging"));
  EXPECT_EQ(session.video_source_token.get(), "vsc_main");

  auto requests = device.requests();
  // Connecting takes exactly two requests: capabilities from the device service, then profiles
  // from the media service.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, "/onvif/device_service");
  EXPECT_EQ(requests[0].operation, "GetCapabilities");
  EXPECT_EQ(requests[1].path, "/onvif/media");
  EXPECT_EQ(requests[1].operation, "GetProfiles");
  for (const auto& request : requests) {
    EXPECT_EQ(request.content_type, kSoapContentType);
    EXPECT_EQ(test::xmllint_complaints(request.body), "");
  }
}

// Each case overrides one operation's reply and expects connect to fail with a fixed message.
TEST_F(OnvifTest, ConnectFailures) {
  struct Case {
    const char* name;
    const char* operation;
    std::string answer;
    std::string error;
  };
  // Builds a capabilities reply that lists PTZ and Media addresses only when asked and never lists
  // Imaging. Connect fails on these cases before anything is sent to the listed addresses.
  auto without = [](bool ptz, bool media) {
    return OnvifDevice::capabilities(ptz ? std::optional<std::string>("http://127.0.0.1:1/p") : std::nullopt,
                                     media ? std::optional<std::string>("http://127.0.0.1:1/m") : std::nullopt,
                                     std::nullopt);
  };
  const Case cases[] = {
      {"no ptz", "GetCapabilities", without(false, true), "Camera has no PTZ service"},
      {"no media", "GetCapabilities", without(true, false), "Camera has no Media service"},
      {"no profile", "GetProfiles", OnvifDevice::envelope("<GetProfilesResponse/>"), "Camera has no media profile"},
      {"not xml", "GetProfiles", "profiles!", "Camera has no media profile"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OnvifDevice device;
    device.answer(c.operation, {.body = c.answer});
    OnvifSession session(device.host(), device.port());
    EXPECT_EQ(connect(session), core::fail(c.error));
    // Even when capabilities were read and only the profiles failed, no PTZ address is kept, so a
    // failed connect leaves the session unset.
    EXPECT_EQ(session.ptz_address.get(), std::nullopt);
  }
}

// Imaging is optional: connect succeeds without it, and imaging calls fail before sending
// anything, since the request count stays at the two from connect.
TEST_F(OnvifTest, CameraWithoutImagingGoesOnlineButRefusesImaging) {
  OnvifDevice device;
  device.answer("GetCapabilities", {.body = OnvifDevice::capabilities(device.service_address("ptz"),
                                                                      device.service_address("media"), std::nullopt)});
  OnvifSession session(device.host(), device.port());
  ASSERT_EQ(connect(session), core::Result<void>());
  EXPECT_EQ(run(onvif_get_imaging_settings(session)), core::fail("Camera has no Imaging service"));
  EXPECT_EQ(run(onvif_set_brightness(session, 3)), core::fail("Camera has no Imaging service"));
  EXPECT_EQ(device.requests().size(), 2u);
}

TEST_F(OnvifTest, ContinuousMoveIsValidXmlInTheGenericSpaces) {
  OnvifDevice device;
  OnvifSession session(device.host(), device.port());
  ASSERT_EQ(connect(session), core::Result<void>());
  // The velocities 0.5, -1 and 0 are written as given into PanTilt x/y and Zoom x, each tagged
  // with the generic velocity space.
  ASSERT_EQ(run(onvif_continuous_move(session, 0.5, -1, 0)), core::Result<void>());
  auto move = device.requests().back();
  EXPECT_EQ(move.path, "/onvif/ptz");
  EXPECT_EQ(move.operation, "ContinuousMove");
  EXPECT_EQ(test::xmllint_complaints(move.body), "");
  EXPECT_NE(move.body.find("<tt:PanTilt x=\"0.5\" y=\"-1\" "
                           "space=\"http://www.onvif.org/ver10/tptz/PanTiltSpaces/VelocityGenericSpace\"/>"),
            std::string::npos);
  EXPECT_NE(move.body.find("<tt:Zoom x=\"0\" space=\"http://www.onvif.org/ver10/tptz/ZoomSpaces/VelocityGenericSpace\"/>"),
            std::string::npos);
  EXPECT_NE(move.body.find("<tptz:ProfileToken>main_profile</tptz:ProfileToken>"), std::string::npos);
}

// Fifteen calls after the two connect requests make seventeen. Each call sends one request, and
// absolute zoom goes out as AbsoluteMove.
TEST_F(OnvifTest, EveryPtzAndImagingOperationReachesItsService) {
  OnvifDevice device;
  OnvifSession session(device.host(), device.port());
  ASSERT_EQ(connect(session), core::Result<void>());
  auto ok = core::Result<void>();
  EXPECT_EQ(run(onvif_absolute_zoom(session, 0.5)), ok);
  EXPECT_EQ(run(onvif_stop(session)), ok);
  EXPECT_EQ(run(onvif_goto_home(session)), ok);
  EXPECT_EQ(run(onvif_goto_preset(session, 3)), ok);
  EXPECT_EQ(run(onvif_set_preset(session, 3)), ok);
  EXPECT_EQ(run(onvif_remove_preset(session, 3)), ok);
  EXPECT_EQ(run(onvif_set_exposure_mode(session, true)), ok);
  EXPECT_EQ(run(onvif_set_backlight(session, true)), ok);
  EXPECT_EQ(run(onvif_set_exposure_time(session, 12)), ok);
  EXPECT_EQ(run(onvif_set_iris(session, 4)), ok);
  EXPECT_EQ(run(onvif_set_wb_mode(session, false)), ok);
  EXPECT_EQ(run(onvif_set_brightness(session, 1)), ok);
  EXPECT_EQ(run(onvif_set_contrast(session, 2)), ok);
  EXPECT_EQ(run(onvif_set_saturation(session, 3)), ok);
  EXPECT_EQ(run(onvif_set_sharpness(session, 4)), ok);
  auto requests = device.requests();
  ASSERT_EQ(requests.size(), 17u);
  std::vector<std::string> expected = {"GetCapabilities", "GetProfiles", "AbsoluteMove", "Stop", "GotoHomePosition",
                                       "GotoPreset", "SetPreset", "RemovePreset"};
  // The nine imaging setters each send one SetImagingSettings request.
  for (int i = 0; i < 9; ++i) expected.push_back("SetImagingSettings");
  EXPECT_EQ(operations(device), expected);
  // Request 6 is onvif_set_preset(session, 3). Its preset name and token are both 2, so the preset
  // number is written one lower (3 becomes 2).
  EXPECT_NE(requests[6].body.find("<tptz:PresetName>2</tptz:PresetName><tptz:PresetToken>2</tptz:PresetToken>"),
            std::string::npos);
  for (std::size_t i = 2; i < requests.size(); ++i) {
    // Indices 2 to 7 are the six PTZ calls. From 8 on, the requests are the imaging setters.
    EXPECT_EQ(requests[i].path, i < 8 ? "/onvif/ptz" : "/onvif/imaging");
    EXPECT_EQ(requests[i].content_type, kSoapContentType);
    EXPECT_EQ(test::xmllint_complaints(requests[i].body), "");
  }
  // Request 8 is onvif_set_exposure_mode(session, true): it sets Mode AUTO and sends only the
  // Exposure element with the video source token.
  EXPECT_NE(requests[8].body.find("<timg:VideoSourceToken>vsc_main</timg:VideoSourceToken><timg:ImagingSettings>"
                                  "<tt:Exposure><tt:Mode>AUTO</tt:Mode></tt:Exposure></timg:ImagingSettings>"),
            std::string::npos);
}

TEST_F(OnvifTest, ReadingsFromStatusAndImaging) {
  OnvifDevice device;
  OnvifSession session(device.host(), device.port());
  ASSERT_EQ(connect(session), core::Result<void>());
  // These values come from the device's default GetStatus and GetImagingSettings answers and are
  // read field by field into the two structs.
  EXPECT_EQ(run(onvif_get_status(session)), (OnvifPtzPosition{0.5, -0.25, 0.2}));
  EXPECT_EQ(run(onvif_get_imaging_settings(session)),
            (OnvifImagingReading{8, 9, 7, 6, false, false, 5, 12, 3, false, 140, 120}));
  auto requests = device.requests();
  EXPECT_NE(requests[2].body.find("<tptz:GetStatus><tptz:ProfileToken>main_profile</tptz:ProfileToken></tptz:GetStatus>"),
            std::string::npos);
  EXPECT_NE(requests[3].body.find("<timg:GetImagingSettings><timg:VideoSourceToken>vsc_main</timg:VideoSourceToken>"
                                  "</timg:GetImagingSettings>"),
            std::string::npos);
}

// Tokens arrive entity-escaped, are kept unescaped in the session ("a&amp;b" becomes "a&b"), and
// are escaped again in each outgoing body, so the bodies stay valid XML.
TEST_F(OnvifTest, CameraTokensAreEscaped) {
  OnvifDevice device;
  device.answer("GetProfiles", {.body = OnvifDevice::envelope(
                                    "<Profiles token=\"a&amp;b\"><VideoSourceConfiguration token=\"v&lt;1\"/></Profiles>")});
  OnvifSession session(device.host(), device.port());
  ASSERT_EQ(connect(session), core::Result<void>());
  EXPECT_EQ(session.profile_token.get(), "a&b");
  // Results are ignored here; only the request bodies matter. Stop is request 2 and set_iris is
  // request 3.
  run(onvif_stop(session));
  run(onvif_set_iris(session, 2));
  auto requests = device.requests();
  EXPECT_NE(requests[2].body.find("<tptz:ProfileToken>a&amp;b</tptz:ProfileToken>"), std::string::npos);
  EXPECT_NE(requests[3].body.find("<timg:VideoSourceToken>v&lt;1</timg:VideoSourceToken>"), std::string::npos);
  EXPECT_EQ(test::xmllint_complaints(requests[2].body), "");
  EXPECT_EQ(test::xmllint_complaints(requests[3].body), "");
}

// A SOAP fault's text wins over the HTTP status, even with 200 or 401. A fault with no text reads
// "unknown fault", and a non-fault body with an error status gives "HTTP " plus the status.
TEST_F(OnvifTest, FaultsAndErrorStatuses) {
  struct Case {
    const char* name;
    OnvifDevice::Answer answer;
    std::string error;
  };
  const Case cases[] = {
      {"fault", {.body = OnvifDevice::fault("Action not supported"), .status = 500},
       "Camera refused: Action not supported"},
      {"fault without text", {.body = OnvifDevice::fault(std::nullopt), .status = 400}, "Camera refused: unknown fault"},
      {"fault with 200", {.body = OnvifDevice::fault("No"), .status = 200}, "Camera refused: No"},
      {"401 html", {.body = "<html><body>Unauthorized</body></html>", .status = 401}, "HTTP 401"},
      {"401 fault", {.body = OnvifDevice::fault("Sender not authorized"), .status = 401},
       "Camera refused: Sender not authorized"},
      {"404 empty", {.body = "", .status = 404}, "HTTP 404"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OnvifDevice device;
    OnvifSession session(device.host(), device.port());
    ASSERT_EQ(connect(session), core::Result<void>());
    // The override is set only after connect, so that only GotoHomePosition gets the failing
    // answer.
    device.answer("GotoHomePosition", c.answer);
    EXPECT_EQ(run(onvif_goto_home(session)), core::fail(c.error));
  }
}

// onvif_soap_call hands back the raw body on success even when it is not XML. Readers that must
// parse the body, such as get_status, report "Unreadable reply" instead.
TEST_F(OnvifTest, NonXmlSuccessPassesTheCallButNotTheReaders) {
  OnvifDevice device;
  OnvifSession session(device.host(), device.port());
  ASSERT_EQ(connect(session), core::Result<void>());
  device.answer("GetStatus", {.body = "fine"});
  device.answer("Stop", {.body = "fine"});
  EXPECT_EQ(run(onvif_soap_call(session, device.service_address("ptz"), "<tptz:Stop/>")), "fine");
  EXPECT_EQ(run(onvif_get_status(session)), core::fail("Unreadable reply"));
}

TEST_F(OnvifTest, SilenceAndStalledBodiesAreBounded) {
  OnvifDevice device;
  // The device never answers capabilities. The connect must give up after roughly three seconds:
  // at least 2.9 s, and well under 10 s.
  device.answer("GetCapabilities", {.silent = true});
  device.answer("GetStatus", {.body = "<env:Envelope", .stall_body = true});
  OnvifSession silent(device.host(), device.port());
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(connect(silent), core::fail("No reply from camera"));
  auto took = std::chrono::steady_clock::now() - started;
  EXPECT_GE(took, 2900ms);
  EXPECT_LT(took, 10s);

  // A reply whose head comes and whose body then stops.
  OnvifSession stalled(device.host(), device.port());
  // Setting the address and token directly skips connect, so the stalled GetStatus is the only
  // request this session sends.
  stalled.ptz_address.set(device.service_address("ptz"));
  stalled.profile_token.set("p");
  started = std::chrono::steady_clock::now();
  EXPECT_EQ(run(onvif_get_status(stalled)), core::fail("Unreadable reply"));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

TEST_F(OnvifTest, SlowHeadWithinTheBoundIsRead) {
  OnvifDevice device;
  // A reply head delayed 1.5 s still falls inside the reply bound and is read normally.
  device.answer("Stop", {.body = OnvifDevice::envelope("<StopResponse/>"), .delay = 1500ms});
  OnvifSession session(device.host(), device.port());
  ASSERT_EQ(connect(session), core::Result<void>());
  EXPECT_EQ(run(onvif_stop(session)), core::Result<void>());
}

TEST_F(OnvifTest, NothingIsSentBeforeConnectOrToAHostNoUrlCanCarry) {
  OnvifDevice device;
  OnvifSession session(device.host(), device.port());
  // Before connect, PTZ calls fail with "Not connected" and send nothing.
  EXPECT_EQ(run(onvif_continuous_move(session, 1, 0, 0)), core::fail("Not connected"));
  EXPECT_EQ(run(onvif_get_status(session)), core::fail("Not connected"));
  // The imaging address is checked before the video source token. With no address the error names
  // the missing service; once an address is set, the absent token gives "Not connected".
  EXPECT_EQ(run(onvif_get_imaging_settings(session)), core::fail("Camera has no Imaging service"));
  session.imaging_address.set(device.service_address("imaging"));
  EXPECT_EQ(run(onvif_set_contrast(session, 1)), core::fail("Not connected"));

  // A host with '@' cannot be carried in a URL. It is refused before any request, and the error
  // repeats the host as given, without the port.
  OnvifSession bad(device.host() + "@evil", device.port());
  EXPECT_EQ(connect(bad), core::fail("Cannot reach 127.0.0.1@evil"));
  // This covers both sessions: neither the unconnected calls nor the bad host reached the device.
  EXPECT_TRUE(device.requests().empty());
}

TEST_F(OnvifTest, UnreachableCameraGivesTheClientsText) {
  // Nothing listens on port 1 on loopback, so the connection attempt itself fails.
  OnvifSession session("127.0.0.1", 1);
  auto result = connect(session);
  ASSERT_FALSE(result.has_value());
  // This is a prefix check: the message starts with host:port and an opening parenthesis, followed
  // by the client library's own error text, which is printed when the check fails.
  EXPECT_EQ(result.error().rfind("Cannot reach 127.0.0.1:1 (", 0), 0u) << result.error();
}

}  // namespace
}  // namespace tavrin::transport

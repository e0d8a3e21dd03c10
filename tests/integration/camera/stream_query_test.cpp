// Reading a stand-in Tail 2's stream output and card-recording settings.
#include "camera/readings_json.hpp"
#include "camera/stream_query.hpp"
#include "core/runtime.hpp"
#include "peers/tail2_camera.hpp"
#include "support/run_async.hpp"

#include <gtest/gtest.h>

namespace tavrin::camera {
namespace {

using test::Tail2Camera;

// The query runs against a fresh default camera unless a test adds its own answers.
class StreamQuery : public ::testing::Test {
 protected:
  core::Result<CameraStreamState> query() {
    return test::run_async(runtime_.executor(), query_camera_stream(client_, camera_.host()));
  }

  Tail2Camera camera_;
  const net::HttpClient client_;
  core::Runtime runtime_{2};
};

// The default camera reads as shown. The first query makes 6 requests and the second only 5: the
// range GET is counted once over both, and the second result equals the first.
TEST_F(StreamQuery, EverySettingIsReadAndTheRangeOnlyOnce) {
  const auto first = query();
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(to_json(*first).dump(),
            R"({"output":"ndi","height":1080,"fps":30,"resolution":"1920X1080P30","recordHeight":2160,)"
            R"("recordFps":25,"recordResolution":"3840X2160P25","recordBitrate":50.0,"recordMaxBitrate":120.0,)"
            R"("recordEncoder":"h265"})");
  const std::size_t asked = camera_.requests().size();
  EXPECT_EQ(asked, 6u);
  EXPECT_EQ(query(), first);
  EXPECT_EQ(camera_.requests().size() - asked, 5u);
  EXPECT_EQ(camera_.count("GET", "/camera/sdk/range"), 1u);
}

// When any recording setting fails (a 500, a numeric encoder, no reply, a 404 range), it falls
// back to 0 or an empty string. The query still succeeds with the stream fields read.
TEST_F(StreamQuery, RecordingSettingsFallBackToTheirDefaults) {
  camera_.answer("GET", "/camera/sdk/record/bitrate", {.body = "", .status = 500});
  camera_.answer("GET", "/camera/sdk/record/encoder", {.body = R"({"encoder":264})"});
  camera_.answer("GET", "/camera/sdk/record/resolution", {.silent = true});
  camera_.answer("GET", "/camera/sdk/range", {.body = "", .status = 404});
  const auto state = query();
  ASSERT_TRUE(state) << state.error();
  EXPECT_EQ(to_json(*state).dump(),
            R"({"output":"ndi","height":1080,"fps":30,"resolution":"1920X1080P30","recordHeight":0,)"
            R"("recordFps":0,"recordResolution":"","recordBitrate":0.0,"recordMaxBitrate":0.0,"recordEncoder":""})");
}

// If a stream setting fails with an HTTP error, the path's last segment is prefixed to the
// message. A reply of the wrong shape is "not understood".
TEST_F(StreamQuery, TheStreamSettingsMustBeRead) {
  struct Case {
    const char* path;
    Tail2Camera::Answer answer;
    std::string error;
  };
  const Case cases[] = {
      {"/camera/sdk/ndi-rtsp-srt/resolution", {.body = "", .status = 500}, "resolution: HTTP 500 Internal Server Error"},
      {"/camera/sdk/ndi-rtsp-srt/control", {.body = "", .status = 404}, "control: HTTP 404 Not Found"},
      {"/camera/sdk/ndi-rtsp-srt/control", {.body = R"({"control":1})"}, "The camera's output reply was not understood."},
      {"/camera/sdk/ndi-rtsp-srt/resolution", {.body = "[]"}, "The camera's resolution reply was not understood."},
  };
  for (const Case& c : cases) {
    Tail2Camera camera;
    camera.answer("GET", c.path, c.answer);
    // Uses the case's own camera, not the fixture's, so each case starts fresh.
    const auto state = test::run_async(runtime_.executor(), query_camera_stream(client_, camera.host()));
    EXPECT_EQ(state, std::unexpected(c.error)) << c.path;
    // The recording resolution is never asked for, so recording settings are read only after both
    // stream settings succeed.
    EXPECT_EQ(camera.count("GET", "/camera/sdk/record/resolution"), 0u) << c.path;
  }
}

// Control never answers but resolution fails with 503. The query returns the resolution error
// without waiting for the control request to time out.
TEST_F(StreamQuery, AFailedStreamSettingEndsTheQueryWithoutWaitingForTheOther) {
  camera_.answer("GET", "/camera/sdk/ndi-rtsp-srt/control", {.silent = true});
  camera_.answer("GET", "/camera/sdk/ndi-rtsp-srt/resolution", {.body = "", .status = 503});
  EXPECT_EQ(query(), std::unexpected(std::string("resolution: HTTP 503 Service Unavailable")));
}

}  // namespace
}  // namespace tavrin::camera

// One stream change on a stand-in Tail 2: which requests it makes, in which
// order and with which waits between them, read from the stand-in's log.
#include "camera/stream_change_steps.hpp"
#include "camera/stream_query.hpp"
#include "core/runtime.hpp"
#include "peers/tail2_camera.hpp"
#include "support/run_async.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace tavrin::camera {
namespace {

using namespace std::chrono_literals;
using test::Tail2Camera;

// The stream output control and stream resolution, both under the stream settings path.
const std::string kControl = "/camera/sdk/ndi-rtsp-srt/control";
const std::string kResolution = "/camera/sdk/ndi-rtsp-srt/resolution";
// Recording settings, which sit under the record path and are separate from the stream output.
const std::string kRecordResolution = "/camera/sdk/record/resolution";
const std::string kBitrate = "/camera/sdk/record/bitrate";
const std::string kEncoder = "/camera/sdk/record/encoder";
// Lists, for each resolution, its frame rates and highest bitrate; the best-bitrate changes read
// it.
const std::string kRange = "/camera/sdk/range";

// Short, but each long enough to tell apart in the log.
const StreamChangeTiming kTiming{.output_off = 120ms, .output_back = 60ms, .record_size_settle = 90ms, .settle = 40ms};

// An answer with the default status and the given body.
Tail2Camera::Answer body(std::string text) { return {.body = std::move(text)}; }

// Each test builds its own Tail2Camera, so the fixture holds only the client and runtime.
class StreamChangeSteps : public ::testing::Test {
 protected:
  // The change against the camera's reading of now.
  core::Result<void> change(Tail2Camera& camera, StreamChange change) {
    // Runs in one coroutine: first the current reading, then the change computed against it. A
    // failed reading is returned as it is, and no change is attempted.
    return test::run_async(runtime_.executor(), [](const net::HttpClient& client, std::string host,
                                                   StreamChange change) -> boost::asio::awaitable<core::Result<void>> {
      auto reading = co_await query_camera_stream(client, host);
      if (!reading) co_return std::unexpected(reading.error());
      co_return co_await change_camera_stream(client, host, std::move(change), std::move(*reading), kTiming);
    }(client_, camera.host(), std::move(change)));
  }

  // Keeps only the PUTs, dropping the GETs made by the reading and by the change itself.
  static std::vector<test::HttpPeerRequest> put_requests(const Tail2Camera& camera) {
    std::vector<test::HttpPeerRequest> out;
    for (const auto& request : camera.requests())
      if (request.method == "PUT") out.push_back(request);
    return out;
  }
  // The PUTs as "<path> <body>", in the order they came.
  static std::vector<std::string> puts(const Tail2Camera& camera) {
    std::vector<std::string> out;
    for (const auto& request : put_requests(camera)) out.push_back(request.target + " " + request.body);
    return out;
  }

  // The output pause's waits before and after the camera's PUT number `inner`.
  static void expect_pause_around(const Tail2Camera& camera, std::size_t inner) {
    const auto sent = put_requests(camera);
    ASSERT_GT(sent.size(), inner + 1);
    EXPECT_GE(sent[inner].arrived - sent[inner - 1].arrived, kTiming.output_off);
    EXPECT_GE(sent[inner + 1].arrived - sent[inner].arrived, kTiming.output_back);
  }

  const net::HttpClient client_;
  core::Runtime runtime_{2};
};

// The default camera sends ndi at 1920X1080P30. A height of 2160 keeps 30 fps, giving
// "3840X2160P30", with the output off before it and ndi back after it.
TEST_F(StreamChangeSteps, ANewSizeOnAStreamingCameraPausesTheOutputAroundIt) {
  Tail2Camera camera;
  ASSERT_TRUE(change(camera, StreamHeightChange{2160}));
  EXPECT_EQ(puts(camera), (std::vector<std::string>{kControl + R"( {"control":"off"})",
                                                    kResolution + R"( {"resolution":"3840X2160P30"})",
                                                    kControl + R"( {"control":"ndi"})"}));
  expect_pause_around(camera, 1);
}

// Each case gets a fresh camera sending the given output, and a range where 3840x2160 tops out at
// 120 and 1920x1080 at 80.5. A height or rate already in use sends nothing, while an output is
// sent even when unchanged. With the output off there is no pause. A new rate keeps the 1080
// height. A recording size change pauses the output and then sets that size's highest bitrate,
// 80.5. Matching, best and match-all on the 2160 recording send only 120.0. A codec change leaves
// the output alone.
TEST_F(StreamChangeSteps, WhatEachChangeSends) {
  struct Case {
    const char* name;
    const char* output;
    StreamChange change;
    std::vector<std::string> puts;
  };
  const std::string off = kControl + R"( {"control":"off"})";
  const std::string srt = kControl + R"( {"control":"srt"})";
  const Case cases[] = {
      {"output off: the size alone", "off", StreamHeightChange{720},
       {kResolution + R"( {"resolution":"1280X720P30"})"}},
      {"the size it sends: nothing", "ndi", StreamHeightChange{1080}, {}},
      {"the rate it sends: nothing", "srt", StreamFrameRateChange{30}, {}},
      {"a new rate at the stream's height", "srt", StreamFrameRateChange{50},
       {off, kResolution + R"( {"resolution":"1920X1080P50"})", srt}},
      {"the same output is still sent", "ndi", StreamOutputChange{"ndi"}, {kControl + R"( {"control":"ndi"})"}},
      {"another output", "ndi", StreamOutputChange{"rtsp"}, {kControl + R"( {"control":"rtsp"})"}},
      {"the recording's size, then its best bitrate", "srt", RecordQualityChange{1080},
       {off, kRecordResolution + R"( {"resolution":"1920X1080P25"})", srt, kBitrate + R"( {"bitrate":80.5})"}},
      {"the recording's own size: the bitrate only", "off", RecordMatchChange{2160},
       {kBitrate + R"( {"bitrate":120.0})"}},
      {"the best bitrate", "ndi", RecordBestChange{}, {kBitrate + R"( {"bitrate":120.0})"}},
      {"match all is best on its own camera", "ndi", RecordMatchAllChange{}, {kBitrate + R"( {"bitrate":120.0})"}},
      {"a codec, output left alone", "ndi", RecordCodecChange{"h264"}, {kEncoder + R"( {"encoder":"h264"})"}},
  };
  for (const Case& c : cases) {
    Tail2Camera camera;
    camera.answer("GET", kControl, body(std::string(R"({"control":")") + c.output + R"("})"));
    camera.answer("GET", kRange, body(R"({"media":{"3840x2160":[{"fps_value":25,"bitrate_max":120}],
                                                   "1920x1080":[{"fps_value":25,"bitrate_max":80.5}]}})"));
    const auto changed = change(camera, c.change);
    EXPECT_TRUE(changed) << c.name << ": " << changed.error();
    EXPECT_EQ(puts(camera), c.puts) << c.name;
  }
}

// Checks run on the reading before anything is sent. Heights are 720, 1080 or 2160, and rates 25,
// 30, 48, 50 or 60. "1920X0P30" with 24 reports the rate, not the height. Rate 50 on a 1440 stream
// fails on the height it would keep. Output and codec names must be lowercase, and recording
// quality is 1080 or 2160 only.
TEST_F(StreamChangeSteps, ValuesTheCameraCannotTakeAreRefusedBeforeAnyRequest) {
  struct Case {
    StreamChange change;
    const char* stream;  // the stream's resolution
    std::string error;
  };
  const Case cases[] = {
      {StreamHeightChange{1440}, "1920X1080P30", "The camera has no 1440p output; it sends 720, 1080 or 2160."},
      {StreamFrameRateChange{24}, "1920X0P30", "The camera takes 25, 30, 48, 50 or 60 frames a second, not 24."},
      {StreamFrameRateChange{50}, "1280X1440P30", "The camera has no 1440p output; it sends 720, 1080 or 2160."},
      {StreamOutputChange{"NDI"}, "1920X1080P30", "The output must be ndi, rtsp, srt or off, not \"NDI\"."},
      {RecordQualityChange{720}, "1920X1080P30", "Recording quality is HD (1080) or 4K (2160)."},
      {RecordMatchChange{1440}, "1920X1080P30", "Recording quality is HD (1080) or 4K (2160)."},
      {RecordCodecChange{"H265"}, "1920X1080P30", "The recording codec is h264 or h265, not \"H265\"."},
  };
  for (const Case& c : cases) {
    Tail2Camera camera;
    camera.answer("GET", kResolution, body(std::string(R"({"resolution":")") + c.stream + R"("})"));
    EXPECT_EQ(change(camera, c.change), std::unexpected(c.error));
    // Refusal happens before any PUT reaches the camera.
    EXPECT_TRUE(puts(camera).empty()) << c.error;
  }
}

// The 409 answer stays in place, so both encoder PUTs are refused. The retry is wrapped in the
// output pause: off at index 1, encoder at 2, ndi at 3. The error from the refused retry is the
// one returned, with "busy" taken from the detail.
TEST_F(StreamChangeSteps, ARefusedCodecIsTriedOnceMoreWithTheOutputOff) {
  Tail2Camera camera;
  camera.answer("PUT", kEncoder, {.body = R"({"detail":"busy"})", .status = 409});
  EXPECT_EQ(change(camera, RecordCodecChange{"h264"}),
            std::unexpected(std::string("The camera refused it (HTTP 409 Conflict: busy).")));
  const std::string encoder = kEncoder + R"( {"encoder":"h264"})";
  EXPECT_EQ(puts(camera), (std::vector<std::string>{encoder, kControl + R"( {"control":"off"})", encoder,
                                                    kControl + R"( {"control":"ndi"})"}));
  expect_pause_around(camera, 2);
}

// When the size PUT fails, ndi is still switched back on and the size's error is returned. When
// the switch off fails, nothing further is sent. An empty body or a numeric detail gives "no
// reason given".
TEST_F(StreamChangeSteps, AFailureInsideThePauseStillRestoresTheOutputAndWins) {
  struct Case {
    const char* failing;
    Tail2Camera::Answer answer;
    std::vector<std::string> puts;
    std::string error;
  };
  const std::string off = kControl + R"( {"control":"off"})";
  const std::string on = kControl + R"( {"control":"ndi"})";
  const std::string resize = kResolution + R"( {"resolution":"1280X720P30"})";
  const Case cases[] = {
      {"the size", {.body = "", .status = 500}, {off, resize, on},
       "The camera refused it (HTTP 500 Internal Server Error: no reason given)."},
      {"switching off", {.body = R"({"detail":7})", .status = 503}, {off},
       "The camera refused it (HTTP 503 Service Unavailable: no reason given)."},
  };
  for (const Case& c : cases) {
    Tail2Camera camera;
    // The size case fails the resolution PUT; the other case fails every control PUT, starting
    // with the switch off.
    camera.answer("PUT", c.failing == std::string("the size") ? kResolution : kControl, c.answer);
    EXPECT_EQ(change(camera, StreamHeightChange{720}), std::unexpected(c.error)) << c.failing;
    EXPECT_EQ(puts(camera), c.puts) << c.failing;
  }
}

// A range without bitrate_max, or a range that answers 404, ends the change with an error. In
// either case no PUT is sent.
TEST_F(StreamChangeSteps, TheBestBitrateNeedsTheRangeToSayIt) {
  Tail2Camera camera;
  camera.answer("GET", kRange, body(R"({"media":{"3840x2160":[{"fps_value":25}]}})"));
  EXPECT_EQ(change(camera, RecordBestChange{}),
            std::unexpected(std::string("The camera did not say what its highest bitrate is.")));
  Tail2Camera unanswered;
  unanswered.answer("GET", kRange, {.body = "", .status = 404});
  // The range's HTTP error text is passed through as the change's error.
  EXPECT_EQ(change(unanswered, RecordBestChange{}), std::unexpected(std::string("range: HTTP 404 Not Found")));
  EXPECT_TRUE(puts(camera).empty());
  EXPECT_TRUE(puts(unanswered).empty());
}

}  // namespace
}  // namespace tavrin::camera

// stream_set and apply_stream_change in a whole application with stand-in
// Tail 2 cameras on some channels: the checks before any request, the flag
// of a running change, and the recording changes that go to every camera.
#include "app/camera_stream_change.hpp"
#include "channel/runtime/state_publication.hpp"
#include "commands/stream_change_command.hpp"
#include "core/task_handle.hpp"
#include "peers/tail2_camera.hpp"
#include "support/channel_strand.hpp"
#include "support/command_app.hpp"
#include "support/tail2_desk.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace tavrin::commands {
namespace {

using namespace std::chrono_literals;
using camera::StreamChange;
using nlohmann::json;
using test::Tail2Camera;

const std::string kControl = "/camera/sdk/ndi-rtsp-srt/control";
const std::string kRecordResolution = "/camera/sdk/record/resolution";
// Every wait in a stream change is kept short so the tests run quickly.
const camera::StreamChangeTiming kTiming{
    .output_off = 20ms, .output_back = 20ms, .record_size_settle = 20ms, .settle = 20ms};

class StreamSet : public ::testing::Test {
 protected:
  // Starts with the default desk; each test then puts cameras on channels with use_camera.
  void SetUp() override { app_.start(); }

  // An empty name makes the camera appear by number in errors, for example "Camera 3" for index 2.
  void use_camera(std::size_t index, const Tail2Camera& camera, std::string name) {
    test::use_tail2_camera(app_, index, camera.host(), std::move(name));
  }

  void record_to_card(std::size_t index) {
    test::change_channel_state(app_.state().channels.at(index),
                               [](channel::ChannelState& state) { state.isRecording = true; });
  }

  // Runs apply_stream_change on the app until it finishes and returns its result.
  core::Result<camera::CameraStreamState> apply(std::size_t index, StreamChange change) {
    return app_.run(apply_stream_change(app_.state(), index, std::move(change), kTiming));
  }

  // Only PUTs count, each as "target body", in the order they arrived.
  static std::vector<std::string> puts(const Tail2Camera& camera) {
    std::vector<std::string> out;
    for (const auto& request : camera.requests())
      if (request.method == "PUT") out.push_back(request.target + " " + request.body);
    return out;
  }

  test::CommandApp app_;
};

TEST_F(StreamSet, ARecordingQualityGoesToEveryCameraAsTheHeightTheFirstReports) {
  Tail2Camera own, second, third;
  for (Tail2Camera* camera : {&own, &second, &third})
    camera->answer("GET", kRecordResolution, {.body = R"({"resolution":"1920X1080P25"})"});
  use_camera(0, own, "Wide");
  use_camera(1, second, "Tight");
  use_camera(2, third, "");
  // A match is not refused while the camera records to its card.
  record_to_card(2);

  const auto changed = apply(0, camera::RecordQualityChange{2160});
  ASSERT_TRUE(changed) << changed.error();
  EXPECT_EQ(changed->recordHeight, 2160u);
  EXPECT_EQ(changed->recordResolution, "3840X2160P25");
  // Every camera receives the same four PUTs in this order: the output off, the new size, the
  // output back to ndi, and then the bitrate.
  const std::vector<std::string> followed = {kControl + R"( {"control":"off"})",
                                             kRecordResolution + R"( {"resolution":"3840X2160P25"})",
                                             kControl + R"( {"control":"ndi"})",
                                             R"(/camera/sdk/record/bitrate {"bitrate":120.0})"};
  for (const Tail2Camera* camera : {&own, &second, &third}) EXPECT_EQ(puts(*camera), followed);

  // The others' failures, named in channel order; the changes made stay.
  second.answer("PUT", "/camera/sdk/record/encoder", {.body = R"({"detail":"busy"})", .status = 500});
  const auto codec = apply(0, camera::RecordCodecChange{"h264"});
  ASSERT_FALSE(codec);
  // Failures are listed in channel order: camera 2 under its name, and the unnamed camera 3 as
  // "Camera 3". Unlike the quality change, the codec is refused on a camera that is recording to
  // its card.
  EXPECT_EQ(codec.error(),
            "Changed here, but not on every camera — Tight: The camera refused it (HTTP 500 Internal Server Error: "
            "busy).; Camera 3: the camera is recording to its card — stop it first.");
  // The own camera keeps the change despite the failures elsewhere, and camera 3 never receives
  // it.
  EXPECT_EQ(own.count("PUT", "/camera/sdk/record/encoder"), 1u);
  EXPECT_EQ(third.count("PUT", "/camera/sdk/record/encoder"), 0u);
}

TEST_F(StreamSet, ChecksComeBeforeAnyRequest) {
  Tail2Camera own, other;
  use_camera(0, own, "Wide");
  use_camera(1, other, "");
  record_to_card(0);
  struct Case {
    std::size_t index;
    StreamChange change;
    std::string error;
  };
  const Case cases[] = {
      {9, camera::StreamOutputChange{"ndi"}, "This camera has no output settings to control."},
      {3, camera::RecordBestChange{}, "This camera has no output settings to control."},
      {0, camera::RecordCodecChange{"h264"}, "the camera is recording to its card — stop it first."},
      {0, camera::RecordBestChange{}, "the camera is recording to its card — stop it first."},
  };
  for (const Case& c : cases) EXPECT_EQ(apply(c.index, c.change), std::unexpected(c.error)) << c.error;
  // The lock is checked both by apply_stream_change and by the stream_set command.
  app_.state().panel_locked = true;
  EXPECT_EQ(apply(1, camera::StreamOutputChange{"ndi"}), std::unexpected(std::string("The Tavrin panel is locked")));
  EXPECT_EQ(app_.rejected("stream_set", {{"index", 1}, {"change", {{"type", "recordCodec"}, {"value", "h264"}}}}),
            "The Tavrin panel is locked");
  // None of the refusals above sent a single request.
  EXPECT_TRUE(own.requests().empty());
  EXPECT_TRUE(other.requests().empty());
}

TEST_F(StreamSet, OneChangeAtATimePerCameraWhateverEndsIt) {
  Tail2Camera camera;
  use_camera(4, camera, "Wide");
  // The control read is never answered, so the change spawned next stays held at its first
  // reading.
  camera.answer("GET", kControl, {.silent = true});
  // Held at its first reading, then aborted there.
  auto held = core::TaskHandle::spawn(app_.runtime().executor(), [this]() -> boost::asio::awaitable<void> {
    StreamChange change = camera::StreamOutputChange{"srt"};
    auto changing = app::apply_camera_stream_change(app_.state(), 4, std::move(change), kTiming);
    co_await std::move(changing);
  });
  ASSERT_TRUE(camera.wait_for([&] { return camera.count("GET", kControl) == 1; }));
  // A second change on the same camera is refused while the first is held.
  EXPECT_EQ(apply(4, camera::StreamOutputChange{"rtsp"}),
            std::unexpected(std::string("This camera's output is already being changed.")));
  held.abort();
  // Waits until the aborted task has ended, which releases the flag.
  app_.run(held.ended());
  camera.answer("GET", kControl, {.body = R"({"control":"ndi"})"});
  const auto changed = apply(4, camera::StreamOutputChange{"rtsp"});
  ASSERT_TRUE(changed) << changed.error();
  EXPECT_EQ(changed->output, "rtsp");
  // The flag is cleared after both the aborted change and the successful one.
  EXPECT_FALSE(app_.state().stream_change_busy.busy(4));
}

TEST_F(StreamSet, TheCommandRepliesWithTheNewReadingAndPublishesIt) {
  Tail2Camera camera;
  use_camera(0, camera, "Wide");
  // A change missing its value is refused while the arguments are parsed.
  EXPECT_EQ(app_.rejected("stream_set", {{"index", 0}, {"change", {{"type", "height"}}}}),
            "invalid args `change` for command `stream_set`: missing field `value`");
  const auto reply = app_.ok("stream_set", {{"index", 0}, {"change", {{"type", "recordBest"}}}});
  const std::string expected =
      R"({"output":"ndi","height":1080,"fps":30,"resolution":"1920X1080P30","recordHeight":2160,"recordFps":25,)"
      R"("recordResolution":"3840X2160P25","recordBitrate":120.0,"recordMaxBitrate":120.0,"recordEncoder":"h265"})";
  // Both sides are dumped by the same library, so their key order matches and the texts can be
  // compared.
  EXPECT_EQ(reply.dump(), json::parse(expected).dump());
  // Exactly one stream-state event goes out for the change.
  EXPECT_EQ(std::ranges::count(app_.event_names(), std::string("stream-state")), 1);
  EXPECT_EQ(app_.ok("stream_all")[0], json::parse(expected));
}

}  // namespace
}  // namespace tavrin::commands

// The two camera feature monitors on a scaled clock, over stand-in Tail 2s.
#include "app/link_state_publisher.hpp"
#include "camera/readings_json.hpp"
#include "commands/link_monitor.hpp"
#include "commands/stream_audio_monitor.hpp"
#include "ndi/ndi_recorder.hpp"
#include "peers/tail2_camera.hpp"
#include "support/channel_strand.hpp"
#include "support/command_app.hpp"
#include "support/eventually.hpp"
#include "support/scaled_clock.hpp"
#include "support/shared_ndi_log.hpp"

#include <gtest/gtest.h>

#include <array>

namespace tavrin::commands {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using test::Tail2Camera;

// Builds one enabled Tail 2 channel entry with the given id, pointing at the camera's host.
std::string tail2(int id, const Tail2Camera& camera) {
  return R"({"id":)" + std::to_string(id) + R"(,"protocolKind":"obsbotTail2","isEnabled":true,"host":")" +
         camera.host() + R"("})";
}

// The lines of the NDI log `text` after "page: <area>: ", in order.
std::vector<std::string> log_lines(const std::string& text, const std::string& area) {
  std::vector<std::string> out;
  const std::string mark = "] page: " + area + ": ";
  // The length runs from the end of the mark to the next newline; if no newline follows, substr
  // clamps the length and takes the rest of the text.
  for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1))
    out.push_back(text.substr(at + mark.size(), text.find('\n', at) - at - mark.size()));
  return out;
}

// Members are built in declaration order, so the log capture exists before the app starts and the
// clock before the app that uses it.
class FeatureMonitors : public ::testing::Test {
 protected:
  // Channels 1 to 4 are the four cameras.
  void start_app() {
    // Channel ids 1 to 4 take the cameras in array order, which puts them at indexes 0 to 3.
    app_.write_desk_json(R"({"channels":[)" + tail2(1, cameras_[0]) + "," + tail2(2, cameras_[1]) + "," +
                         tail2(3, cameras_[2]) + "," + tail2(4, cameras_[3]) + "]}");
    app_.start({"tavrin"}, channel::ChannelTiming{});
  }

  // The events `name` of channel `index`, their payload's `key` as JSON text.
  std::vector<std::string> published(const char* name, const char* key, std::size_t index) {
    std::vector<std::string> out;
    // Keeps only the events whose payload index equals `index`, dumping each one's `key` field so
    // that reading and null can be compared as text.
    for (const auto& event : app_.shell().events_named(name))
      if (event.payload["index"] == index) out.push_back(event.payload[key].dump());
    return out;
  }

  test::NdiLogSince log_;
  std::array<Tail2Camera, 4> cameras_;
  // The monitors are given this clock, so their waits run faster than real time; the link test
  // waits for 250 seconds of it within 60 real seconds.
  test::ScaledClock clock_{200};
  test::CommandApp app_;
};

TEST_F(FeatureMonitors, SetUpStartsBothMonitorsAfterTheControlPort) {
  // The app builds both monitors from these factories when it starts; each factory passes the
  // scaled clock's time to its task.
  app_.set_monitors(
      [time = clock_.time()](std::shared_ptr<app::AppState> state) {
        return run_stream_audio_monitor_task(std::move(state), {.time = time});
      },
      [time = clock_.time()](std::shared_ptr<app::AppState> state) {
        return run_link_monitor_task(std::move(state), {.time = time});
      });
  start_app();
  // Waits up to 20 real seconds for the last camera, at index 3, to hold all three readings; index
  // 4 lies past the four channels and stays null.
  ASSERT_TRUE(test::eventually([&] {
    return app_.ok("link_all")[3].is_object() && app_.ok("audio_all")[3].is_object() &&
           app_.ok("stream_all")[3].is_object();
  }, 20s));
  EXPECT_EQ(app_.ok("link_all")[4], nullptr);
}

TEST_F(FeatureMonitors, AudioFailuresAreLoggedOncePerStreakAndStreamChangesAreLeftAlone) {
  // Camera 2 stops answering after its first reading and answers again later;
  // camera 3's stream output is being changed once its first reading has begun.
  cameras_[2].answer("GET", "/camera/sdk/ndi-rtsp-srt/control", {.body = R"({"control":"ndi"})", .delay = 300ms});
  start_app();
  auto& state = app_.state();
  // Waits for n more two-second spans on the monitor's clock to go by.
  auto passes = [&](int n) {
    const auto until = clock_.elapsed() + n * 2s;
    ASSERT_TRUE(test::eventually([&] { return clock_.elapsed() >= until; }, 30s));
  };
  // Here the test spawns the monitor itself, on the app's current state, instead of installing it
  // through set_monitors.
  app_.handle().spawn(run_stream_audio_monitor_task(app_.handle().states->get(), {.time = clock_.time()}));
  ASSERT_TRUE(cameras_[2].wait_for([&] { return cameras_[2].count("GET", "/camera/sdk/ndi-rtsp-srt/control") > 0; }));
  // Set once camera 3's first control read has arrived; from then on the monitor must neither
  // publish its stream reading nor read it again.
  ASSERT_TRUE(state.stream_change_busy.try_begin(2));
  passes(3);
  // Camera 2's volume read now has its connection closed, and later the read answers again or
  // returns HTTP 500.
  cameras_[1].answer("GET", "/camera/sdk/audio/input/volume", {.close = true});
  passes(3);
  cameras_[1].answer("GET", "/camera/sdk/audio/input/volume", {.body = R"({"volume":80})"});
  passes(3);
  cameras_[1].answer("GET", "/camera/sdk/audio/input/volume", {.body = "", .status = 500});
  passes(3);

  const std::string reading = "camera 2 reads micIn, volume 80, auto gain false, noise reduction weak";
  const auto lines = log_lines(log_.text(), "audio");
  std::vector<std::string> camera_2;
  for (const auto& line : lines)
    if (line.starts_with("camera 2 ")) camera_2.push_back(line);
  // Six lines rather than one per pass: each failure streak logs its failure and then "no reading"
  // once, and a recovery logs the reading once.
  ASSERT_EQ(camera_2.size(), 6u) << json(lines).dump();
  EXPECT_EQ(camera_2[0], reading);
  EXPECT_TRUE(camera_2[1].starts_with("camera 2 did not answer — ")) << camera_2[1];
  EXPECT_EQ(camera_2[2], "camera 2 has no audio reading");
  EXPECT_EQ(camera_2[3], reading);
  EXPECT_EQ(camera_2[4], "camera 2 did not answer — volume: HTTP 500 Internal Server Error");
  EXPECT_EQ(camera_2[5], "camera 2 has no audio reading");
  // One audio-state event for each change of camera 2's state: reading, null, reading, null.
  EXPECT_EQ(published("audio-state", "audio", 1).size(), 4u);

  // Camera 3's audio goes on; its stream is read once, never published.
  EXPECT_EQ(published("audio-state", "audio", 2).size(), 1u);
  EXPECT_EQ(published("stream-state", "stream", 2), std::vector<std::string>{});
  // Only the read that had begun before the flag was set reached the camera, and its result was
  // dropped.
  EXPECT_EQ(cameras_[2].count("GET", "/camera/sdk/ndi-rtsp-srt/control"), 1u);
  // Camera 1's stream is unaffected by camera 3's flag and is published once.
  EXPECT_EQ(published("stream-state", "stream", 0).size(), 1u);
  state.stream_change_busy.end(2);
}

TEST_F(FeatureMonitors, LinksAreMeasuredWhenDueAndLeftAloneWhileRecorded) {
  // Camera 2's page does not answer; camera 3 records to its card; camera 4
  // is armed in a running NDI recording. Cameras 3 and 4 keep a reading.
  cameras_[1].answer("GET", "/", {.close = true});
  for (auto& camera : cameras_) camera.assets().pace({.gap = 1ms});
  start_app();
  auto& state = app_.state();
  const camera::CameraLinkReading kept{"wifi", 50, false};
  // Cameras 3 and 4 get a reading before the monitor starts, so the test can check that they keep
  // it.
  for (std::size_t index : {2u, 3u}) app_.run(app::publish_link_state(state, index, kept));
  test::change_channel_state(state.channels[2], [](channel::ChannelState& state) { state.isRecording = true; });
  // Arming camera 4 and placing an active run in the recorder's slot makes camera 4 part of a
  // running NDI recording.
  state.recorder->change_settings([](ndi::RecordingConfig& config) { config.armed[3] = true; });
  state.recorder->lock_run().slot.emplace(ndi::ActiveRun{
      .stop = std::make_shared<std::atomic<bool>>(false), .run = std::make_shared<ndi::RecordingRun>()});

  app_.handle().spawn(run_link_monitor_task(app_.handle().states->get(), {.time = clock_.time()}));
  ASSERT_TRUE(test::eventually([&] { return clock_.elapsed() >= 250s; }, 60s));
  // The run is cleared only after the wait, so the recording covers the monitor's whole stretch.
  state.recorder->lock_run().slot.reset();

  // The instants, on the monitor's clock, at which each camera's page was asked.
  auto asked = [&](const Tail2Camera& camera) {
    std::vector<long> seconds;
    for (const auto& request : camera.requests())
      if (request.target == "/") seconds.push_back(std::chrono::duration_cast<std::chrono::seconds>(clock_.at(request.arrived)).count());
    return seconds;
  };
  // A camera that answers is asked again 120 seconds later, while camera 2 keeps failing and is
  // asked every 30 seconds.
  EXPECT_EQ(asked(cameras_[0]), (std::vector<long>{0, 120, 240}));
  EXPECT_EQ(asked(cameras_[1]), (std::vector<long>{0, 30, 60, 90, 120, 150, 180, 210, 240}));
  // Cameras 3 and 4 are never asked while they are recorded, and the readings below stay the ones
  // published before.
  EXPECT_EQ(asked(cameras_[2]), std::vector<long>{});
  EXPECT_EQ(asked(cameras_[3]), std::vector<long>{});
  const json links = app_.ok("link_all");
  EXPECT_EQ(links[0]["medium"], "eth");
  EXPECT_EQ(links[1], nullptr);
  EXPECT_EQ(links[2], json::parse(camera::to_json(kept).dump()));
  EXPECT_EQ(links[3], json::parse(camera::to_json(kept).dump()));
  // Camera 2 had no reading to begin with, so its failures leave it null and publish nothing.
  EXPECT_EQ(published("link-state", "link", 1), std::vector<std::string>{});
}

}  // namespace
}  // namespace tavrin::commands

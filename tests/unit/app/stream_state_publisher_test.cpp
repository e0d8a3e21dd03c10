// Publishing a camera's stream reading only when it changes.
#include "app/stream_state_publisher.hpp"
#include "support/command_app.hpp"
#include "support/shared_ndi_log.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace tavrin::app {
namespace {

// Counts the lines of the log file that contain the text anywhere.
std::size_t log_lines_with(std::string_view text) {
  std::ifstream in(test::shared_ndi_log_file());
  std::size_t count = 0;
  for (std::string line; std::getline(in, line);) count += line.find(text) != std::string::npos ? 1 : 0;
  return count;
}

TEST(StreamStatePublisher, OnlyAChangedReadingIsLoggedAndEmitted) {
  test::CommandApp app;
  app.start();
  const camera::CameraStreamState reading{"ndi", 1080, 30, "1920X1080P30", 2160, 25, "3840X2160P25", 50, 120, "h265"};
  auto publish = [&](std::optional<camera::CameraStreamState> value) {
    app.run(publish_stream_state(app.state(), 1, std::move(value)));
  };
  // The sequence is nullopt (no change from nothing), the reading, its repeat, a changed bitrate
  // and nullopt again; only the reading, the change and the final nullopt emit, giving three
  // events.
  publish(std::nullopt);
  publish(reading);
  publish(reading);
  camera::CameraStreamState changed = reading;
  changed.recordBitrate = 60;
  publish(changed);
  publish(std::nullopt);

  const auto events = app.shell().events_named("stream-state");
  ASSERT_EQ(events.size(), 3u);
  EXPECT_TRUE(events[0].text.starts_with(R"({"index":1,"stream":{"output":"ndi",)")) << events[0].text;
  // The second event carries the new bitrate, which shows the change itself is what gets
  // published.
  EXPECT_EQ(events[1].payload["stream"]["recordBitrate"], 60.0);
  EXPECT_EQ(events[2].text, R"({"index":1,"stream":null})");
  // The log names the camera as index plus one, so index 1 appears as camera 2; each published
  // reading writes one such line.
  EXPECT_EQ(log_lines_with("] page: stream: camera 2 output ndi, 1920X1080P30"), 2u);
  EXPECT_EQ(log_lines_with("] page: stream: camera 2 has no output reading"), 1u);
}

}  // namespace
}  // namespace tavrin::app

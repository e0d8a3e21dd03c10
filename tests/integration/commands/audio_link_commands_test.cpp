// audio_set, link_test and the publishers behind them, through the
// dispatcher to a stand-in Tail 2 on channel 2; channel 1 is a disabled Tail 2.
#include "app/link_state_publisher.hpp"
#include "peers/tail2_camera.hpp"
#include "support/command_app.hpp"
#include "support/shared_ndi_log.hpp"

#include <gtest/gtest.h>

namespace tavrin::commands {
namespace {

using nlohmann::json;

class AudioLinkCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // Channel 2's host is written with a space on each side of it, and every test that reaches the
    // camera at index 1 depends on that padded host being accepted.
    app_.write_desk_json(R"({"channels":[{"id":1,"protocolKind":"obsbotTail2","host":")" + camera_.host() +
                         R"(","isEnabled":false},{"id":2,"protocolKind":"obsbotTail2","isEnabled":true,"host":" )" + camera_.host() +
                         R"( "}]})");
    app_.start({"tavrin"}, channel::ChannelTiming{});
  }

  // How many times the NDI log holds `line`.
  std::size_t logged(const std::string& line) const {
    // Because the pattern includes the "] " before the line and the newline after it, only a whole
    // log line matches; a line that merely begins with `line` is not counted.
    const std::string text = log_.text();
    std::size_t count = 0;
    // The search restarts one past each hit, so a log that holds the line twice returns 2, and a
    // log that never holds it returns 0.
    for (auto at = text.find("] " + line + "\n"); at != std::string::npos; at = text.find("] " + line + "\n", at + 1))
      ++count;
    return count;
  }

  // Counts every request the camera received, of any method, so zero means no check let anything
  // through to it.
  std::size_t sent() const { return camera_.requests().size(); }

  test::NdiLogSince log_;
  test::Tail2Camera camera_;
  test::CommandApp app_;
};

TEST_F(AudioLinkCommands, AudioSetChecksTheLockAndTheCameraFirst) {
  // The lock is checked before the index, so even the out-of-range index 9 gets the lock message.
  app_.ok("set_locked", {{"locked", true}});
  EXPECT_EQ(app_.rejected("audio_set", {{"index", 9}, {"change", {{"type", "mute"}, {"on", true}}}}),
            "The Tavrin panel is locked");
  app_.ok("set_locked", {{"locked", false}});
  // Index 0 is the disabled channel, while 2 and 9 lie past the two channels; all three give the
  // same message.
  for (int index : {0, 2, 9})
    EXPECT_EQ(app_.rejected("audio_set", {{"index", index}, {"change", {{"type", "mute"}, {"on", true}}}}),
              "This camera has no audio input to control.");
  // Change types are matched case by case, so "Volume" fails while the arguments are parsed,
  // before any camera check.
  EXPECT_TRUE(app_.rejected("audio_set", {{"index", 1}, {"change", {{"type", "Volume"}, {"value", 5}}}})
                  .starts_with("invalid args `change` for command `audio_set`: unknown variant `Volume`"));
  // A source that is not one of the two allowed inputs is refused with the value quoted back.
  EXPECT_EQ(app_.rejected("audio_set", {{"index", 1}, {"change", {{"type", "source"}, {"source", "mic"}}}}),
            "Audio input must be micIn or LineIn, not \"mic\".");
  EXPECT_EQ(sent(), 0u);
}

TEST_F(AudioLinkCommands, AudioSetRepliesWithTheReadBackAndPublishesOnlyAChange) {
  // The reply is the reading taken after the change, so the 150 that was asked for shows up as
  // volume 100.
  EXPECT_EQ(app_.call("audio_set", {{"index", 1}, {"change", {{"type", "volume"}, {"value", 150}}}}),
            R"({"volume":100,"mute":false,"agc":false,"noiseReduction":true,"noiseLevel":"weak","source":"micIn"})");
  const json louder = app_.ok("audio_all")[1];
  // Asking for 100 again gives the same reading, so only the first set produces an event and a log
  // line.
  EXPECT_EQ(app_.ok("audio_set", {{"index", 1}, {"change", {{"type", "volume"}, {"value", 100}}}}), louder);
  const auto events = app_.shell().events_named("audio-state");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].payload, (json{{"index", 1}, {"audio", louder}}));
  EXPECT_EQ(logged("page: audio: camera 2 reads micIn, volume 100, auto gain false, noise reduction weak"), 1u);

  // Each later audio PUT gets this body back; the refusal quotes it word for word, and the stored
  // reading stays as it was.
  camera_.audio().answer_puts(R"({"code":500,"msg":"busy"})");
  EXPECT_EQ(app_.rejected("audio_set", {{"index", 1}, {"change", {{"type", "mute"}, {"on", true}}}}),
            R"(The camera refused the change: {"code":500,"msg":"busy"})");
  EXPECT_EQ(app_.ok("audio_all")[1], louder);
}

TEST_F(AudioLinkCommands, LinkTestPublishesASuccessOnly) {
  // Index 0 is the disabled channel, so it is refused before anything is measured.
  EXPECT_EQ(app_.rejected("link_test", {{"index", 0}}), "This camera has no link to measure.");
  const json link = app_.ok("link_test", {{"index", 1}});
  EXPECT_EQ(link["medium"], "eth");
  EXPECT_GT(link["mbitS"].get<std::uint32_t>(), 0u);
  EXPECT_EQ(app_.ok("link_all")[1], link);
  const auto events = app_.shell().events_named("link-state");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].payload, (json{{"index", 1}, {"link", link}}));

  // With the measuring file answered by a 404, the test fails, and the stored link and the single
  // event are left untouched.
  camera_.answer("GET", test::Tail2Assets::kFile, {.body = "", .status = 404});
  EXPECT_EQ(app_.rejected("link_test", {{"index", 1}}), "The camera has no file to measure with (HTTP 404 Not Found).");
  EXPECT_EQ(app_.ok("link_all")[1], link);
  EXPECT_EQ(app_.shell().events_named("link-state").size(), 1u);
}

TEST_F(AudioLinkCommands, TheSameReadingPublishedTwiceGivesOneLineAndOneEvent) {
  // The fields are medium, Mbit/s and the gigabit flag, in the order the event JSON on the last
  // lines shows.
  const camera::CameraLinkReading reading{"eth", 16, false};
  auto& state = app_.state();
  // A missing reading published onto a state that has no reading is not a change, so nothing is
  // logged or emitted; the repeated reading on the third call is skipped in the same way.
  app_.run(app::publish_link_state(state, 0, std::nullopt));
  app_.run(app::publish_link_state(state, 0, reading));
  app_.run(app::publish_link_state(state, 0, reading));
  app_.run(app::publish_link_state(state, 0, camera::CameraLinkReading{"", 941, true}));
  app_.run(app::publish_link_state(state, 0, std::nullopt));
  // Log lines name the camera by index plus one. The same 16 Mbit/s reading gives one line despite
  // being published twice, and the empty medium of the next reading is printed as "?".
  EXPECT_EQ(logged("page: link: camera 1 on eth at 16 Mbit/s — 100 Mb"), 1u);
  EXPECT_EQ(logged("page: link: camera 1 on ? at 941 Mbit/s — gigabit"), 1u);
  EXPECT_EQ(logged("page: link: camera 1 has no link reading"), 1u);
  const auto events = app_.shell().events_named("link-state");
  // Three changes: the eth reading, the gigabit reading, and the final return to no reading, which
  // is emitted as null.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].text, R"({"index":0,"link":{"medium":"eth","mbitS":16,"gigabit":false}})");
  EXPECT_EQ(events[2].text, R"({"index":0,"link":null})");
}

}  // namespace
}  // namespace tavrin::commands

/*
 * Checks the cache-reading commands. audio_all, stream_all and link_all each reply eight slots,
 * null where nothing is cached, with each reading's keys in a fixed order. snapshot_all replies
 * every channel's full state in slot order. The cached readings are written straight into AppState
 * under each cache's lock, so the commands only read them.
 */
#include "support/command_app.hpp"
#include "support/eventually.hpp"

#include <gtest/gtest.h>

namespace tavrin::commands {
namespace {

using nlohmann::json;

TEST(CameraFeatureCommands, TheCachesReplyEightNullsAfterStart) {
  test::CommandApp app;
  app.start();
  for (const char* command : {"audio_all", "stream_all", "link_all"}) {
    // Each of the three caches starts with all eight slots empty.
    EXPECT_EQ(app.call(command).value_or(""), "[null,null,null,null,null,null,null,null]") << command;
  }
}

TEST(CameraFeatureCommands, CachedReadingsAreWrittenInSlotOrderWithTheirKeysInOrder) {
  test::CommandApp app;
  app.start();
  // Each cache is locked apart, and each lock is released before the next is taken.
  app.run([](app::AppState& s) -> boost::asio::awaitable<void> {
    const camera::CameraAudioState audio{40, true, false, true, "weak", "micIn"};
    const camera::CameraStreamState stream{"ndi", 1080, 30, "1920X1080P30", 2160, 25, "3840X2160P25", 0, 120.5, "h265"};
    const camera::CameraLinkReading link{"eth", 940, true};
    {
      auto held = co_await s.audio_states.lock();
      (*held)[1] = audio;
    }
    {
      auto held = co_await s.stream_states.lock();
      (*held)[7] = stream;
    }
    auto held = co_await s.link_states.lock();
    (*held)[0] = link;
  }(app.state()));
  // Keys appear in the order the reading's fields were given, not sorted.
  EXPECT_EQ(app.call("audio_all").value_or(""),
            R"([null,{"volume":40,"mute":true,"agc":false,"noiseReduction":true,"noiseLevel":"weak","source":"micIn"},)"
            R"(null,null,null,null,null,null])");
  EXPECT_EQ(app.call("stream_all").value_or(""),
            R"([null,null,null,null,null,null,null,{"output":"ndi","height":1080,"fps":30,"resolution":"1920X1080P30",)"
            R"("recordHeight":2160,"recordFps":25,"recordResolution":"3840X2160P25","recordBitrate":0.0,)"
            R"("recordMaxBitrate":120.5,"recordEncoder":"h265"}])");
  EXPECT_EQ(app.call("link_all").value_or(""),
            R"([{"medium":"eth","mbitS":940,"gigabit":true},null,null,null,null,null,null,null])");
}

TEST(CameraFeatureCommands, SnapshotAllRepliesEveryChannelStateInSlotOrder) {
  test::CommandApp app;
  app.write_desk_json(R"({"channels":[{"id":1},{"id":2},{"id":3,"host":"127.0.0.1","port":9,"isEnabled":true}]})");
  app.start();
  json states;
  EXPECT_TRUE(test::eventually([&] {
    states = app.ok("snapshot_all");
    // Nothing listens at the port: the session is connecting or has failed.
    return states.size() == 8 && states[2]["status"] != "offline";
  })) << states.dump();
  for (std::size_t i = 0; i < states.size(); ++i) {
    // Every channel's state has 51 keys, whatever its status.
    EXPECT_EQ(states[i].size(), 51u) << i;
    if (i != 2) {
      EXPECT_EQ(states[i]["status"], "offline") << i;
    }
  }
  // The raw reply begins with status, then statusDetail. A channel that never got a reply has a
  // null lastReplyAt.
  EXPECT_TRUE(app.call("snapshot_all").value_or("").starts_with(R"([{"status":"offline","statusDetail":"",)"));
  EXPECT_EQ(states[0]["diagnostics"]["lastReplyAt"], nullptr);
}

}  // namespace
}  // namespace tavrin::commands

// The NDI view through the application's commands: the status task pointing
// the receivers at the cameras, and the strip meters handing over to it.
#include "ndi/ndi_engine.hpp"
#include "ndi/page_link.hpp"
#include "support/command_app.hpp"
#include "support/eventually.hpp"
#include "support/ndi_stand_in.hpp"
#include "support/recording_channel_sink.hpp"
#include "support/thread_names.hpp"

#include <gtest/gtest.h>

namespace tavrin::commands {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;
using test::threads_named;

// Cameras 1 and 3 have NDI sources; camera 2 is disabled. No camera has a
// host, so no camera connection is tried.
constexpr const char* kDesk = R"json({"channels":[
  {"id":1,"name":"A","isEnabled":true,"ndiSource":"CAM A (cam)"},
  {"id":2,"name":"Off","isEnabled":false,"ndiSource":"CAM B (cam)"},
  {"id":3,"name":"B","isEnabled":true,"ndiSource":" CAM B (cam) "}]})json";

// update replaces whole top-level keys of the scenario with those in extra, so passing bySource
// adds it without touching the rest.
json two_sources(json extra = json::object()) {
  json scenario = {{"sources",
                    {{{"afterMs", 0},
                      {"list", {{{"name", "CAM A (cam)"}, {"url", "10.0.0.2:5961"}},
                                {{"name", "CAM B (cam)"}, {"url", "10.0.0.2:5962"}}}}}}},
                   {"video", {{"width", 64}, {"height", 36}, {"fps", 30}}},
                   {"audio", {{"samples", 480}}}};
  scenario.update(extra);
  return scenario;
}

class NdiView : public ::testing::Test {
 protected:
  // stand_in_ and v6_ are created here, before app_.start, because the application reads the
  // environment when it starts. Channel 7 is opened on the sink only after start.
  void start(json scenario, ndi::NdiEngineOptions options = {}, ndi::StatusTiming status = {}) {
    stand_in_.emplace(std::move(scenario));
    v6_.emplace("NDI_RUNTIME_DIR_V6", test::ndi_stand_in_folder("v6").string());
    options.page_channels = sink_;
    options.status_timing = std::move(status);
    app_.set_ndi_options(std::move(options));
    app_.write_desk_json(kDesk);
    app_.start();
    sink_->open_channel(core::PageChannelId{7});
  }
  // Until the engine writes a line the log file may not exist, and the text is then empty.
  std::string log_text() const {
    const auto path = platform::ndi_log_path().value();
    return fs::exists(path) ? test::read_text_file(path) : std::string();
  }
  // Counts exact whole lines of the form "] line\n". Restarting the search at at+1 counts every
  // occurrence.
  std::size_t count_logged(const std::string& line) const {
    const std::string text = log_text();
    std::size_t count = 0;
    for (auto at = text.find("] " + line + "\n"); at != std::string::npos; at = text.find("] " + line + "\n", at + 1))
      ++count;
    return count;
  }
  bool logged(const std::string& line, std::size_t times = 1) {
    return test::eventually([&] { return count_logged(line) >= times; }, 20s);
  }
  bool logged_starting(const std::string& start) {
    return test::eventually([&] { return log_text().find("] " + start) != std::string::npos; }, 20s);
  }
  // Waits for an "ndi-status" that passes `check`.
  bool status_shows(std::function<bool(const json& streams)> check) {
    return test::eventually(
        [&] {
          for (const auto& event : app_.shell().events_named("ndi-status"))
            if (event.payload["streams"].size() == 9 && check(event.payload["streams"])) return true;
          return false;
        },
        20s);
  }
  // Counts messages on the channel whose first byte equals the tag. Picture messages carry their
  // slot there, and level messages carry 9.
  std::size_t messages_tagged(std::uint8_t tag, core::PageChannelId channel = core::PageChannelId{7}) const {
    std::size_t count = 0;
    for (const auto& m : sink_->messages())
      if (m.channel == channel && !m.bytes.empty() && m.bytes[0] == tag) ++count;
    return count;
  }

  std::optional<test::NdiStandIn> stand_in_;
  std::optional<test::ScopedEnv> v6_;
  std::shared_ptr<test::RecordingChannelSink> sink_ = std::make_shared<test::RecordingChannelSink>();
  // app_ is declared last, so it is destroyed before the NdiStandIn, the environment variable and
  // the sink.
  test::CommandApp app_;
};

TEST_F(NdiView, TheStatusTaskFollowsLayoutAndSelection) {
  start(two_sources());
  // Index 2 selects the third channel, camera 3.
  app_.ok("set_selected", {{"index", 2}});
  EXPECT_EQ(app_.ok("ndi_start", {{"onFrame", "__CHANNEL__:7"}}), json());
  EXPECT_EQ(app_.ok("ndi_alive"), json());
  // Camera 3 is in the big picture; its thumbnail is cut from it.
  EXPECT_TRUE(logged("recv 8: connecting to CAM B (cam) (10.0.0.2:5962)"));
  EXPECT_TRUE(logged("recv 0: connecting to CAM A (cam) (10.0.0.2:5961)"));
  EXPECT_TRUE(status_shows([](const json& s) {
    return s[8]["source"] == "CAM B (cam)" && s[8]["connected"] == true && s[2]["source"] == "CAM B (cam)" &&
           s[2]["connected"] == true && s[2]["width"] == 64 && s[2]["fps"] == s[8]["fps"] && s[1]["source"] == "" &&
           s[0]["source"] == "CAM A (cam)";
  }));
  // Receiver 2 never connects while camera 3 is in the big picture, because its thumbnail is cut
  // from that picture.
  EXPECT_EQ(count_logged("recv 2: connecting to CAM B (cam) (10.0.0.2:5962)"), 0u);
  EXPECT_TRUE(logged_starting("status: 0:LIVE CAM A (cam) 64x36 in "));
  EXPECT_TRUE(test::eventually([&] { return messages_tagged(8) > 0 && messages_tagged(2) > 0 && messages_tagged(0) > 0; }, 20s));
  EXPECT_TRUE(test::eventually([&] { return messages_tagged(9) > 0; }, 20s)) << "level messages";

  // Camera 1 moves to the big picture within a pass.
  app_.ok("set_selected", {{"index", 0}});
  EXPECT_TRUE(logged("recv 8: connecting to CAM A (cam) (10.0.0.2:5961)"));
  EXPECT_TRUE(logged("recv 2: connecting to CAM B (cam) (10.0.0.2:5962)"));
  // Receiver 0 disconnects because camera 1 is now shown by the big picture.
  EXPECT_TRUE(logged("recv 0: disconnected"));

  // Cameras 5-8: nothing of cameras 1-4 and no big picture, whatever the selection.
  EXPECT_EQ(app_.ok("ndi_set_layout", {{"layout", 7}}), json());
  EXPECT_TRUE(logged("layout: 2x2 cameras 5-8"));
  app_.ok("set_selected", {{"index", 2}});
  // In layout 7 slots 0 to 3 and the big picture stay empty even with camera 3 selected.
  EXPECT_TRUE(status_shows([](const json& s) {
    for (int slot : {0, 1, 2, 3, 8})
      if (s[slot]["source"] != "") return false;
    return true;
  }));
  EXPECT_EQ(app_.ok("ndi_set_layout", {{"layout", 2}}), json());
  // Leaving layout 7 does not log its line again.
  EXPECT_EQ(count_logged("layout: 2x2 cameras 5-8"), 1u);
  EXPECT_EQ(app_.ok("ndi_set_peaking", {{"level", 200}}), json());
  // The engine keeps its own peaking value for level 200, and here it is 3.
  EXPECT_EQ(app_.state().ndi_engine->peaking()->load(), 3);

  // A second page channel takes the pictures.
  EXPECT_EQ(app_.ok("ndi_set_layout", {{"layout", 0}}), json());
  sink_->open_channel(core::PageChannelId{8});
  // A second ndi_start while running attaches channel 8 instead of starting again. Once the first
  // message reaches 8, every later message goes to 8, and the main receiver is created only once.
  EXPECT_EQ(app_.ok("ndi_start", {{"onFrame", "__CHANNEL__:8"}}), json());
  EXPECT_TRUE(logged("start: already running, new channel attached"));
  EXPECT_TRUE(test::eventually([&] { return messages_tagged(8, core::PageChannelId{8}) > 0; }, 20s));
  const auto all = sink_->messages();
  auto first_to_second = std::find_if(all.begin(), all.end(), [](const auto& m) { return m.channel.value == 8; });
  EXPECT_TRUE(std::all_of(first_to_second, all.end(), [](const auto& m) { return m.channel.value == 8; }));
  EXPECT_EQ(stand_in_->count_calls("NDIlib_recv_create_v3 name=\"Tavrin main\""), 1u);

  EXPECT_EQ(app_.ok("ndi_stop"), json());
  EXPECT_TRUE(logged("stop"));
  // ndi_stop has joined every receive and encode thread, counted by name prefix.
  EXPECT_EQ(threads_named("ndi-recv-"), 0u);
  EXPECT_EQ(threads_named("ndi-encode-"), 0u);
}

TEST_F(NdiView, AnUnchangedStatusIsSentAgainWithoutALogLine) {
  // With resend at 300ms, three statuses but only one log line show that unchanged statuses are
  // sent again without logging.
  start(json{{"sources", json::array()}}, {}, ndi::StatusTiming{.resend = 300ms});
  EXPECT_EQ(app_.ok("ndi_start", {{"onFrame", "__CHANNEL__:7"}}), json());
  EXPECT_TRUE(test::eventually([&] { return app_.shell().events_named("ndi-status").size() >= 3; }, 20s));
  EXPECT_EQ(count_logged("status: nothing connected | sources seen 0 | sent 0 failed 0"), 1u);
  const auto first = app_.shell().events_named("ndi-status").front();
  EXPECT_TRUE(first.text.starts_with(
      R"({"streams":[{"source":"","connected":false,"width":0,"height":0,"fps":0,"shown":0,"encodeUs":0,"sendUs":0},)"))
      << first.text;
  app_.ok("ndi_stop");
}

TEST_F(NdiView, TheMetersListenUntilTheNdiLayoutTakesOver) {
  // bySource stops CAM B's audio after 3000ms, while CAM A's audio goes on.
  start(two_sources(json{{"bySource", {{"CAM B (cam)", {{"audio", {{"samples", 480}, {"stopAfterMs", 3000}}}}}}}}));
  EXPECT_TRUE(logged("meters: listening for audio only"));
  EXPECT_TRUE(logged("meters: 2 camera(s) to listen to"));
  EXPECT_TRUE(logged("meter 0: listening to CAM A (cam)"));
  EXPECT_TRUE(logged("meter 0: hearing audio"));
  EXPECT_TRUE(logged("meter 2: listening to CAM B (cam)"));
  EXPECT_TRUE(logged("meter 1: nothing to listen to"));
  // Each meter opens its receiver on its own thread, before its first line.
  EXPECT_TRUE(logged("meter 7: nothing to listen to"));
  // Meter 8's receiver is created once, with its own bandwidth setting.
  EXPECT_EQ(stand_in_->count_calls("NDIlib_recv_create_v3 name=\"Tavrin meter 8\" color=2 bandwidth=10 fields=0"), 1u);
  auto levels_show = [&](auto check) {
    return test::eventually(
        [&] {
          const auto events = app_.shell().events_named("ndi-levels");
          return !events.empty() && check(events.back().payload);
        },
        20s);
  };
  EXPECT_TRUE(levels_show([](const json& levels) {
    // There are eight entries, and only cameras 1 and 3, at indexes 0 and 2, have levels.
    if (levels.size() != 8 || !levels[0].is_object() || !levels[2].is_object()) return false;
    for (int camera : {1, 3, 4, 5, 6, 7})
      if (!levels[camera].is_null()) return false;
    return levels[0]["channels"] == 2 && levels[0]["peak"].size() == 2 && levels[0]["rms"].size() == 2;
  }));
  // Camera 3's audio stops: its entry goes null while camera 1's goes on.
  EXPECT_TRUE(levels_show([](const json& levels) { return levels[0].is_object() && levels[2].is_null(); }));

  // The NDI layout opens: the preview sends the levels.
  EXPECT_EQ(app_.ok("ndi_start", {{"onFrame", "__CHANNEL__:7"}}), json());
  // Once the NDI layout starts, the meters log the handover and stop listening, and the preview
  // sends level messages instead.
  EXPECT_TRUE(logged("meters: the NDI layout has them"));
  EXPECT_TRUE(logged("meter 0: nothing to listen to"));
  EXPECT_TRUE(test::eventually([&] { return messages_tagged(9) > 0; }, 20s));
  const std::size_t levels_then = app_.shell().events_named("ndi-levels").size();
  EXPECT_TRUE(logged("recv 8: first frame 64x36 fourcc 0x41424752"));
  // After the handover, at most one more ndi-levels event may arrive.
  EXPECT_LE(app_.shell().events_named("ndi-levels").size(), levels_then + 1) << "at most one cycle in flight";
  EXPECT_EQ(count_logged("meters: the NDI layout has them"), 1u);

  // The page stops beating: the meters listen again.
  app_.state().ndi_engine->page_link()->beat(std::chrono::steady_clock::now() - 13s);
  EXPECT_TRUE(logged("meters: listening for audio only", 2));
  EXPECT_TRUE(levels_show([](const json& levels) { return levels[0].is_object(); }));
  app_.ok("ndi_stop");
}

TEST_F(NdiView, MetersGiveUpSilentlyWithoutTheRuntimeAndTheAppRunsOn) {
  // With no start() here there is no NdiStandIn and no V6 variable, so the runtime is not found.
  app_.start();
  const std::string missing = app_.rejected("ndi_sources");
  EXPECT_TRUE(missing.starts_with("The NDI runtime was not found")) << missing;
  // No meter line is logged and no meter thread is left when the runtime is missing.
  EXPECT_EQ(log_text().find("meters:"), std::string::npos);
  EXPECT_EQ(threads_named("ndi-meter-"), 0u);
}

TEST_F(NdiView, ARefusedMeterThreadLeavesNoneRunning) {
  ndi::NdiEngineOptions options;
  // The injected start_thread refuses only ndi-meter-3 and starts every other thread normally.
  options.start_thread = [](const std::string& name, std::function<void()> body) -> core::Result<platform::NamedThread> {
    if (name == "ndi-meter-3") return core::fail("Resource temporarily unavailable");
    return platform::spawn_thread(name, 0, std::move(body));
  };
  start(two_sources(), std::move(options));
  // The finder runs once the meters have loaded the runtime; the meter
  // threads started before the refusal are stopped and joined.
  EXPECT_TRUE(logged("finder: running"));
  EXPECT_TRUE(test::eventually([&] {
    // Three recv_destroy calls, one for each meter started before the refusal, and no meter thread
    // left.
    return stand_in_->count_calls("NDIlib_recv_destroy") == 3 && threads_named("ndi-meter-") == 0;
  }, 20s));
  // After the refusal the meters never reach their listening line.
  EXPECT_EQ(count_logged("meters: listening for audio only"), 0u);
}

}  // namespace
}  // namespace tavrin::commands

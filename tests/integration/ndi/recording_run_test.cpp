// Recording runs through the commands, as an operator makes them: the stand-in
// NDI runtime and the stand-in recording program.
#include "app/app_handle.hpp"
#include "ndi/record/recording_start.hpp"
#include "support/command_app.hpp"
#include "support/eventually.hpp"
#include "support/ndi_stand_in.hpp"
#include "support/recorder_stand_in.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <map>

namespace tavrin::commands {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

// Four channels named as the operator named them (the desk stores a blank
// name as "CAM 2"), each with its NDI source by name; camera 4 is disabled.
const char* const kDeskJson = R"json({"channels":[
  {"id":1,"name":"Wide","isEnabled":true,"ndiSource":"CAM A (cam)"},
  {"id":2,"name":"","isEnabled":true,"ndiSource":"CAM B (cam)"},
  {"id":3,"name":"wide","isEnabled":true,"ndiSource":"CAM C (cam)"},
  {"id":4,"name":"Cam 4: Left/Right","isEnabled":false,"ndiSource":"CAM D (cam)"}]})json";

// The fixture creates folders A and B under the app's files folder and writes the desk before each
// test; each test calls start itself, so it can choose the recorder folder first.
class RecordingRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(folder_a_);
    fs::create_directories(folder_b_);
    app_.write_desk_json(kDeskJson);
  }

  // Starts the application with the stand-in program in its vendor folder and
  // folder sizes from `free_`.
  void start(std::optional<fs::path> vendor = test::ndi_stand_in_folder("recorder")) {
    ndi::RecorderOptions recorder;
    recorder.program_search.vendor_folder = std::move(vendor);
    // Free space comes only from free_, read under the mutex. A folder that is not listed gets an
    // error instead of a size.
    recorder.free_space = [this](const fs::path& folder) -> core::Result<std::uint64_t> {
      std::lock_guard lock(free_mutex_);
      auto it = free_.find(folder);
      if (it == free_.end()) return core::fail("No such file or directory");
      return it->second;
    };
    // The recorder options are moved into the application; the free-space lambda keeps `this`, so
    // the fixture must outlive the application.
    app_.start({"tavrin"}, channel::ChannelTiming{}, nullptr, false, std::move(recorder));
  }

  void configure(json changes) {
    // Only the keys given are overwritten, so every other setting is written back with its stored
    // value.
    json config = app_.ok("rec_get_config");
    for (auto& [key, value] : changes.items()) config[key] = value;
    app_.ok("rec_set_config", {{"config", config}});
  }

  std::string log_text() const { return test::read_text_file(platform::ndi_log_path().value()); }
  bool log_eventually(const std::string& line) const {
    // The wait lasts up to 30 s, and a miss is reported here, so callers may ignore the result.
    const bool seen = test::eventually([&] { return log_text().find("] " + line + "\n") != std::string::npos; }, 30s);
    EXPECT_TRUE(seen) << "no line \"" << line << "\"";
    return seen;
  }

  // The files in `folder` whose names end with `tail`.
  static std::vector<std::string> files_ending(const fs::path& folder, const std::string& tail) {
    std::vector<std::string> names;
    // The listing is not recursive and yields plain file names.
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name.ends_with(tail)) names.push_back(name);
    }
    return names;
  }

  test::NdiStandIn runtime_;
  // The variable is set before app_ is constructed, because members are built in declaration
  // order.
  test::ScopedEnv v6_{"NDI_RUNTIME_DIR_V6", test::ndi_stand_in_folder("v6").string()};
  // The folder sizes outlive the application, whose exit asks for them.
  std::mutex free_mutex_;
  std::map<fs::path, std::uint64_t> free_;
  test::CommandApp app_;
  // These paths use app_.files(), so they must be declared after app_ to be initialised after it.
  fs::path folder_a_ = app_.files() / "A";
  fs::path folder_b_ = app_.files() / "B";
};

TEST_F(RecordingRuns, StartsAreRefusedInTheirOrderAndEachRefusalIsTheStatusError) {
  test::RecorderStandIn program;
  // Without the runtime from start-up on, the strip meters give up and the
  // recording start is the first to load it.
  std::optional<test::ScopedEnv> no_runtime(std::in_place, "NDI_RUNTIME_DIR_V6", std::nullopt);
  start();
  const std::string a = folder_a_.string();
  auto refused = [&](const std::string& text) {
    // Forgetting earlier rec-status events means only this start's events are searched. Each
    // refusal must appear in the reply, in an event and in rec_status.
    app_.shell().forget("rec-status");
    EXPECT_EQ(app_.rejected("rec_start"), text);
    // A running recording's own statuses may come between.
    const auto statuses = app_.shell().events_named("rec-status");
    EXPECT_TRUE(std::ranges::any_of(statuses, [&](const auto& status) { return status.payload["error"] == text; }))
        << text;
    EXPECT_EQ(app_.ok("rec_status")["error"], text);
  };
  // Only camera 4 is armed, and it is disabled on the desk, so nothing counts as armed.
  configure({{"armed", {false, false, false, true}}});  // camera 4 is disabled on the desk
  refused("No camera is armed. Click the red dot on a thumbnail to arm it.");
  app_.ok("rec_set_armed", {{"index", 0}, {"armed", true}});
  refused("Choose folder A in Recording Settings first.");
  configure({{"folderA", a}, {"folderB", "/nope"}});
  refused("Folder B (/nope) is not there. Choose it again in Recording Settings.");
  test::write_text_file(app_.files() / "target", "keep");
  // A symlink sits at the name used for the write test. The start is refused, and the target keeps
  // its text afterwards.
  fs::create_symlink(app_.files() / "target", folder_a_ / ".tavrin-write-test");
  configure({{"folderB", ""}});
  refused("Folder A (" + a + ") cannot be written to: Too many levels of symbolic links");
  EXPECT_EQ(test::read_text_file(app_.files() / "target"), "keep");
  fs::remove(folder_a_ / ".tavrin-write-test");
  app_.shell().forget("rec-status");
  // With both folders valid, the missing runtime is the next refusal; only the reply's prefix is
  // checked.
  EXPECT_TRUE(app_.rejected("rec_start").starts_with("The NDI runtime was not found ("));
  no_runtime.reset();
  configure({{"format", "h264"}});
  refused("NDI recording is on the Mac only for now.");
  configure({{"format", "ndiPassthrough"}});
  // NDI passthrough starts, and the stored error is cleared.
  EXPECT_EQ(app_.ok("rec_start"), json());
  EXPECT_EQ(app_.ok("rec_status")["error"], "");
  refused("Already recording.");
  // Settings are locked while recording, and arming a camera counts as a settings change.
  EXPECT_EQ(app_.rejected("rec_set_armed", {{"index", 1}, {"armed", true}}),
            "Stop recording before changing the recording settings.");
  EXPECT_EQ(app_.ok("rec_stop"), json());
  // After the run, no write-test file is left in folder A.
  EXPECT_FALSE(fs::exists(folder_a_ / ".tavrin-write-test"));
}

TEST_F(RecordingRuns, AMissingProgramIsRefused) {
  start(app_.files() / "nowhere");
  configure({{"folderA", folder_a_.string()}, {"armed", {true}}});
  EXPECT_EQ(app_.rejected("rec_start"), "NDI's recording program (ndi-record) was not found. Reinstall Tavrin.");
}

TEST_F(RecordingRuns, RecordsEachArmedCameraUnderItsLabelUntilTheStop) {
  test::RecorderStandIn program(json{{"progressMs", 100}});
  start();
  // All four are armed, but camera 4 is disabled, so three cameras record.
  configure({{"folderA", folder_a_.string()}, {"armed", {true, true, true, true}}});
  app_.shell().forget("rec-status");
  EXPECT_EQ(app_.ok("rec_start"), json());
  log_eventually("record: starting 3 camera(s), NdiPassthrough at 25 fps, split 0 min, A=" + folder_a_.string() +
                 " B=, recorder " + (test::ndi_stand_in_folder("recorder") / "ndi-record").string());
  // "Wide" and "wide" each carry their channel id, while the desk's "CAM 2" has no suffix; each
  // name must match exactly one file.
  for (const char* label : {" Wide (1).mov", " CAM 2.mov", " wide (3).mov"})
    EXPECT_TRUE(test::eventually([&] { return files_ending(folder_a_, label).size() == 1; }, 30s)) << label;
  json status;
  EXPECT_TRUE(test::eventually([&] {
    status = app_.ok("rec_status");
    return status["channels"][0]["state"] == "recording" && status["channels"][2]["state"] == "recording";
  }, 30s)) << status;
  EXPECT_EQ(status["recording"], true);
  // The disabled camera reads as not armed, even though the config armed it.
  EXPECT_EQ(status["channels"][3]["armed"], false);
  EXPECT_EQ(status["channels"][1]["source"], "CAM B (cam)");

  app_.shell().forget("rec-status");
  EXPECT_EQ(app_.ok("rec_stop"), json());
  const std::string log = log_text();
  // rec_stop returns only after the log has "stopping", then each camera's "recorder finished",
  // then "stopped"; the checks below confirm that order.
  const auto stopping = log.find("] record: stopping\n");
  const auto stopped = log.find("] record: stopped, every recorder program has finished its file\n");
  ASSERT_NE(stopping, std::string::npos);
  ASSERT_NE(stopped, std::string::npos);
  EXPECT_LT(stopping, stopped);
  for (const char* camera : {"record 1: recorder finished\n", "record 2: recorder finished\n", "record 3: recorder finished\n"}) {
    const auto finished = log.find(camera, stopping);
    EXPECT_TRUE(finished != std::string::npos && finished < stopped) << camera;
  }
  std::size_t quits = 0;
  // Each of the three recorder programs received a quit.
  for (const auto& event : program.events()) quits += event["event"] == "quit";
  EXPECT_EQ(quits, 3u);
  const auto statuses = app_.shell().events_named("rec-status");
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.back().payload["recording"], false);

  // Idle: nothing to stop, nothing said.
  EXPECT_EQ(app_.ok("rec_stop"), json());
  const std::string later = log_text();
  EXPECT_EQ(later.find("] record: stopping\n"), later.rfind("] record: stopping\n"));
}

TEST_F(RecordingRuns, ANearlyFullFolderMovesTheRunToTheOtherFolder) {
  test::RecorderStandIn program(json{{"progressMs", 100}});
  // Folder A has one byte less free space than folder B, which is enough for A to count as nearly
  // full while B does not.
  free_[folder_a_] = 1'999'999'999;
  free_[folder_b_] = 2'000'000'000;
  start();
  configure({{"folderA", folder_a_.string()}, {"folderB", folder_b_.string()}, {"armed", {true}}});
  EXPECT_EQ(app_.ok("rec_start"), json());
  log_eventually("record: folder A is nearly full, continuing in folder B");
  EXPECT_TRUE(test::eventually([&] { return !files_ending(folder_b_, ".mov").empty(); }, 30s));
  EXPECT_EQ(app_.ok("rec_status")["activeSlot"], "B");
}

// Exit stops every recording first: each program finishes its file.
TEST_F(RecordingRuns, ExitLetsEveryRecordingFinish) {
  test::RecorderStandIn program(json{{"progressMs", 100}});
  start();
  configure({{"folderA", folder_a_.string()}, {"armed", {true, true}}});
  EXPECT_EQ(app_.ok("rec_start"), json());
  EXPECT_TRUE(test::eventually([&] {
    std::size_t started = 0;
    for (const auto& event : program.events()) started += event["event"] == "started";
    return started == 2;
  }, 30s));
  // Shutdown is given 5 s, and both programs must have exited with code 0 when it returns.
  app::shut_down(app_.handle(), 5s);
  std::size_t finished = 0;
  for (const auto& event : program.events()) finished += event["event"] == "exit" && event["code"] == 0;
  EXPECT_EQ(finished, 2u);
}

// A change racing a start either lands before the start reads the settings
// or is refused: a run never records on settings other than those stored.
TEST_F(RecordingRuns, ASettingsChangeRacingAStartNeverChangesTheRunsSettings) {
  test::RecorderStandIn program;
  start();
  configure({{"folderA", folder_a_.string()}, {"armed", {true}}});
  for (int round = 1; round <= 20; ++round) {
    json config = app_.ok("rec_get_config");
    // Each round uses a different split value, so the log line shows which settings the run used.
    config["splitMinutes"] = round;
    auto change = app_.call_async("rec_set_config", {{"config", config}});
    auto started = app_.call_async("rec_start");
    ASSERT_EQ(change.wait_for(30s), std::future_status::ready);
    ASSERT_EQ(started.wait_for(30s), std::future_status::ready);
    ASSERT_TRUE(started.get()) << round;
    // A change that lost the race must fail with the recording-lock message; one that won is
    // stored before the start reads it.
    if (const auto changed = change.get(); !changed) {
      EXPECT_EQ(changed.error(), "Stop recording before changing the recording settings.");
    }
    const std::string log = log_text();
    const std::string split = " split " + app_.ok("rec_get_config")["splitMinutes"].dump() + " min,";
    // The search starts at the last "record: starting" line, so lines from earlier rounds cannot
    // match.
    EXPECT_NE(log.find(split, log.rfind("] record: starting ")), std::string::npos) << round;
    // Stopping ends each round, so the next round's change is not locked out.
    EXPECT_EQ(app_.ok("rec_stop"), json());
  }
}

TEST_F(RecordingRuns, ConcurrentArmsAllLand) {
  start();
  std::vector<std::future<core::Result<std::string>>> replies;
  // Eight arms are sent at once; each must land without overwriting another.
  for (int i = 0; i < 8; ++i) replies.push_back(app_.call_async("rec_set_armed", {{"index", i}, {"armed", true}}));
  for (auto& reply : replies) EXPECT_TRUE(reply.get());
  EXPECT_EQ(app_.ok("rec_get_config")["armed"], json(std::vector<bool>(8, true)));
  // Index 8 is reported as channel 9 because channels count from one, and the config holds eight.
  EXPECT_EQ(app_.rejected("rec_set_armed", {{"index", 8}, {"armed", true}}), "No channel 9.");
}

}  // namespace
}  // namespace tavrin::commands

/*
 * Drives the NDI and recording commands through a started CommandApp. It checks source listing
 * before and after the NDI runtime library appears, the lines those commands leave in the shared
 * NDI log, the idle recording status built from the settings file, and how a failed settings save
 * is reported and then recovered.
 */
#include "support/command_app.hpp"
#include "support/eventually.hpp"
#include "support/ndi_stand_in.hpp"

#include <gtest/gtest.h>

namespace tavrin::commands {
namespace {

using nlohmann::json;

// The shared log keeps the first path a process gives it, so one test covers
// both commands that write to it.
TEST(NdiCommands, SourcesWithAndWithoutTheRuntimeAndPageLines) {
  // The NdiStandIn scenario lists no sources at first and two sources from 300ms on.
  test::NdiStandIn stand_in(json{{"sources",
                              {{{"afterMs", 0}, {"list", json::array()}},
                               {{"afterMs", 300},
                                {"list", {{{"name", "cam B"}, {"url", "10.0.0.2:5961"}}, {{"name", "Cam a"}, {"url", ""}}}}}}}});
  // The runtime's folder is named before start-up, as the application's
  // threads read the environment, and the runtime is put there later.
  test::TempDir runtime_folder;
  // The folder is set in the environment before app.start, but it stays empty until the symlink is
  // made.
  test::ScopedEnv v6("NDI_RUNTIME_DIR_V6", runtime_folder.path().string());
  test::CommandApp app;
  app.start();
  const std::string missing = app.rejected("ndi_sources");
  EXPECT_TRUE(missing.starts_with("The NDI runtime was not found (not in any of ")) << missing;

  // Putting the library in place after start-up lets the next ndi_sources find it with no restart.
  std::filesystem::create_symlink(test::ndi_stand_in_folder("v6") / "libndi.so.6",
                                  runtime_folder.path() / "libndi.so.6");
  // This call is still empty, because the scenario's first list has no sources.
  EXPECT_EQ(app.ok("ndi_sources"), json::array());
  json sources;
  EXPECT_TRUE(test::eventually([&] { return (sources = app.ok("ndi_sources")).size() == 2; }));
  // The sources come back ordered by name with case ignored, so "Cam a" comes before "cam B".
  EXPECT_EQ(sources.dump(), R"([{"name":"Cam a","url":""},{"name":"cam B","url":"10.0.0.2:5961"}])");

  // ndi_log answers with null and writes the line with the "page: " prefix; the tab is kept as it
  // is.
  EXPECT_EQ(app.ok("ndi_log", {{"line", "status: ok\tfine"}}), json());
  const std::string log = test::read_text_file(platform::ndi_log_path().value());
  for (const char* line : {"] finder: running\n", "] finder: 2 source(s): Cam a @ , cam B @ 10.0.0.2:5961\n",
                           "] page: status: ok\tfine\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << " in " << log;
}

}  // namespace
}  // namespace tavrin::commands

namespace tavrin::commands {
namespace {

TEST(NdiCommands, RecordingStatusWhileIdleFollowsTheSettings) {
  test::CommandApp app;
  std::filesystem::create_directories(app.app_folder());
  // armed gives one flag per channel in order, so channel 1 is unarmed and channel 2 is armed.
  test::write_text_file(app.app_folder() / "recording.json",
                        nlohmann::json{{"folderA", app.files().string()}, {"armed", {false, true}}}.dump());
  app.start();
  const nlohmann::json status = app.ok("rec_status");
  EXPECT_EQ(status["recording"], false);
  EXPECT_EQ(status["activeSlot"], "A");
  // freeA is a number because folderA is set. freeB is null because no B folder is set.
  EXPECT_TRUE(status["freeA"].is_number_unsigned()) << status;
  EXPECT_TRUE(status["freeB"].is_null());
  // The status lists eight channels even though the settings hold only two armed flags.
  ASSERT_EQ(status["channels"].size(), 8u);
  EXPECT_EQ(status["channels"][1]["armed"], true);
  EXPECT_EQ(status["channels"][0]["armed"], false);
  EXPECT_EQ(status["channels"][1]["state"], "off");
  EXPECT_EQ(status["error"], "");
}

TEST(NdiCommands, AFailedSaveOfTheRecordingSettingsIsReportedAndTriedAgain) {
  test::CommandApp app;
  const auto file = app.app_folder() / "recording.json";
  const auto saving = app.app_folder() / "recording.json.saving";
  // A directory at the .saving path blocks the save, which the error text shows as "Is a
  // directory".
  std::filesystem::create_directories(saving / "in the way");
  // Truncated JSON makes the existing settings file unreadable at start-up.
  test::write_text_file(file, "{\"frameRate\":");
  app.start();

  // The new settings cannot be written; they are in use all the same.
  json config = app.ok("rec_get_config");
  config["frameRate"] = 50;
  EXPECT_EQ(app.rejected("rec_set_config", {{"config", config}}),
            "Could not save the recording settings: Is a directory");
  // The rejected config is in force all the same.
  EXPECT_EQ(app.ok("rec_get_config")["frameRate"], 50);

  std::filesystem::remove_all(saving);
  config["splitMinutes"] = 5;
  EXPECT_EQ(app.ok("rec_set_config", {{"config", config}}), config);
  // Once the save succeeds, the unreadable original is kept beside it as
  // recording.json.unreadable, and the file holds the new config.
  EXPECT_EQ(test::read_text_file(app.app_folder() / "recording.json.unreadable"), "{\"frameRate\":");
  EXPECT_EQ(json::parse(test::read_text_file(file)), config);
}

}  // namespace
}  // namespace tavrin::commands

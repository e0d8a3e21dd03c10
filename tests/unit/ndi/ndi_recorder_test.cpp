/*
 * Checks how NdiRecorder stores recording settings, plus two NdiEngine accessors. The recorder
 * keeps a RecordingConfig, sanitises each change made through change_settings, and
 * save_settings_file writes the serialized config to its optional path. When given an
 * unreadable-file message, the first save keeps the old file's bytes beside it as .unreadable and
 * reports both on stderr. Later saves leave that copy alone.
 */
#include "ndi/ndi_recorder.hpp"

#include "support/recording_shell.hpp"
#include "support/test_support.hpp"
#include "support/text_files.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace tavrin::ndi {
namespace {

namespace fs = std::filesystem;


class RecorderFile : public ::testing::Test {
 protected:
  // Builds a recorder on a recording shell with default settings. path may be absent, and
  // unreadable carries the parse error of an existing settings file.
  std::unique_ptr<NdiRecorder> make_recorder(std::optional<fs::path> path, std::optional<std::string> unreadable) {
    auto shell = std::make_shared<test::RecordingShell>();
    auto engine = std::make_shared<NdiEngine>(shell, std::chrono::steady_clock::now());
    return std::make_unique<NdiRecorder>(shell, std::move(path), engine, [] {}, RecordingConfig{},
                                         std::move(unreadable));
  }

  // Stores `settings` and writes what is stored.
  static void store(NdiRecorder& recorder, const RecordingConfig& settings) {
    // The stored settings are replaced, and the save that follows must succeed.
    recorder.change_settings([&](RecordingConfig& stored) { stored = settings; });
    EXPECT_TRUE(recorder.save_settings_file());
  }

  test::TempDir dir_;
  fs::path path_ = dir_.path() / "app" / "recording.json";
};

TEST_F(RecorderFile, WritesTheSettingsCreatingTheFolder) {
  auto recorder = make_recorder(path_, std::nullopt);
  RecordingConfig settings;
  settings.folderA = "/rec";
  store(*recorder, settings);
  // The app folder did not exist, so the save created it; the file holds exactly the text from
  // serialize_recording_file.
  EXPECT_EQ(test::read_text_file(path_), serialize_recording_file(settings));
  EXPECT_FALSE(fs::exists(path_.string() + ".unreadable"));
  // A normal save leaves no side files.
  EXPECT_FALSE(fs::exists(path_.string() + ".saving"));
}

TEST_F(RecorderFile, KeepsAnUnreadableFileBeforeTheFirstWriteAndSaysSo) {
  fs::create_directories(path_.parent_path());
  // Valid JSON behind a byte-order mark, with a parse error handed in as if reading it had failed.
  std::ofstream(path_) << "\xEF\xBB\xBF{\"folderA\":\"/precious\"}";
  auto recorder = make_recorder(path_, std::string("expected value at line 1 column 1"));

  // Stderr is captured around the first save to check the message naming the file, the error and
  // the .unreadable copy.
  testing::internal::CaptureStderr();
  store(*recorder, RecordingConfig{});
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(test::read_text_file(path_.string() + ".unreadable"), "\xEF\xBB\xBF{\"folderA\":\"/precious\"}");
  EXPECT_EQ(test::read_text_file(path_), serialize_recording_file(RecordingConfig{}));
  EXPECT_NE(said.find("recording.json could not be read (expected value at line 1 column 1)"), std::string::npos);
  EXPECT_NE(said.find("recording.json.unreadable"), std::string::npos);

  // Later writes replace only the settings file.
  RecordingConfig next;
  next.frameRate = 50;
  store(*recorder, next);
  EXPECT_EQ(test::read_text_file(path_), serialize_recording_file(next));
  EXPECT_EQ(test::read_text_file(path_.string() + ".unreadable"), "\xEF\xBB\xBF{\"folderA\":\"/precious\"}");
}

TEST_F(RecorderFile, WritesNothingWithoutAPath) {
  auto recorder = make_recorder(std::nullopt, std::nullopt);
  store(*recorder, RecordingConfig{});
  // Without a path nothing is written, not even the app folder, yet the save still reports
  // success.
  EXPECT_TRUE(fs::is_empty(dir_.path()));
}

TEST(NdiRecorder, KeepsTheSettingsItWasGiven) {
  auto shell = std::make_shared<test::RecordingShell>();
  auto engine = std::make_shared<NdiEngine>(shell, std::chrono::steady_clock::now());
  RecordingConfig settings;
  settings.splitMinutes = 15;
  NdiRecorder recorder(shell, std::nullopt, engine, [] {}, settings);
  EXPECT_EQ(recorder.snapshot_settings(), settings);
  EXPECT_EQ(recorder.settings_path(), std::nullopt);

  // A change is stored sanitised.
  const RecordingConfig stored = recorder.change_settings([](RecordingConfig& c) {
    c.frameRate = 24;
    c.armed = {true, false, true};
  });
  EXPECT_EQ(stored.frameRate, 25u);
  EXPECT_EQ(stored.splitMinutes, 15u);
  EXPECT_EQ(stored.armed, (std::vector<bool>{true, false, true, false, false, false, false, false}));
  EXPECT_EQ(recorder.snapshot_settings(), stored);
}

TEST(NdiEngine, ChannelSourceListerIsSetOnce) {
  NdiEngine engine(std::make_shared<test::RecordingShell>(), std::chrono::steady_clock::now());
  EXPECT_FALSE(engine.channel_source_lister());
  // A coroutine lister returning an empty list. Only the first set is accepted; a second set
  // returns false.
  auto first = []() -> boost::asio::awaitable<std::vector<ChannelSourceEntry>> { co_return std::vector<ChannelSourceEntry>{}; };
  EXPECT_TRUE(engine.set_channel_source_lister(first));
  EXPECT_FALSE(engine.set_channel_source_lister(first));
  EXPECT_TRUE(engine.channel_source_lister());
}

TEST(NdiEngine, SelectedSlotIsAtMostSeven) {
  NdiEngine engine(std::make_shared<test::RecordingShell>(), std::chrono::steady_clock::now());
  EXPECT_EQ(engine.selected_slot(), 0);
  ndi::set_ndi_selection(engine, 5);
  EXPECT_EQ(engine.selected_slot(), 5);
  // 12 is above the highest slot, so it is stored as 7.
  ndi::set_ndi_selection(engine, 12);
  EXPECT_EQ(engine.selected_slot(), 7);
}

}  // namespace
}  // namespace tavrin::ndi

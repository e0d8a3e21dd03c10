/*
 * Checks how the recorder's status is put together. When idle, it comes from the saved settings
 * and the free space of the folders. During a run, each channel's state comes from its session's
 * source, last frame time, error and file. The fixture builds recorders whose free-space query
 * reads a map instead of the disk. Their engine clock starts an hour back, so frame times can be
 * placed in the past.
 */
#include "ndi/record/recording_status.hpp"

#include "ndi/ndi_recorder.hpp"
#include "support/recording_shell.hpp"
#include "support/test_support.hpp"
#include "support/text_files.hpp"

#include <gtest/gtest.h>

#include <map>

namespace tavrin::ndi {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class RecordingStatusTest : public ::testing::Test {
 protected:
  // The engine's clock began an hour ago; the free space of each folder is
  // what `free_` says (a missing entry fails).
  std::shared_ptr<NdiRecorder> make_recorder(RecordingConfig settings) {
    auto engine = std::make_shared<NdiEngine>(shell_, base_);
    RecorderOptions options{.free_space = [this](const fs::path& folder) -> core::Result<std::uint64_t> {
      auto it = free_.find(folder);
      if (it == free_.end()) return core::fail("No such file or directory");
      return it->second;
    }};
    return std::make_shared<NdiRecorder>(shell_, std::nullopt, engine, [] {}, std::move(settings), std::nullopt,
                                         std::move(options));
  }

  // Milliseconds on the engine's clock (plus one), `ago` before now.
  std::uint64_t signal_at(std::chrono::milliseconds ago) const {
    // For example, with ago at 100ms the result is about 3,599,900 plus one, since base_ is an
    // hour back. The plus one keeps it above zero, which the status reads as no frame yet.
    return static_cast<std::uint64_t>(
               std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - ago - base_)
                   .count()) +
           1;
  }

  std::shared_ptr<test::RecordingShell> shell_ = std::make_shared<test::RecordingShell>();
  std::chrono::steady_clock::time_point base_ = std::chrono::steady_clock::now() - 1h;
  std::map<fs::path, std::uint64_t> free_;
};

TEST_F(RecordingStatusTest, IdleShowsTheSettingsArmFlagsAndTheFreeSpaceOfSetFolders) {
  free_["/rec/a"] = 5'000'000'000;
  RecordingConfig settings;
  settings.folderA = "/rec/a";
  settings.armed = {true, false, true, false, false, false, false, false};
  auto recorder = make_recorder(settings);
  recorder->set_last_start_error("Choose folder A in Recording Settings first.");
  const std::string off =
      R"("state":"off","source":"","width":0,"height":0,"fps":0,"file":"","bytes":0,"part":0,"dropped":0,"audio":false,"error":""})";
  std::string channels;
  // Every channel carries its arm flag from the settings and otherwise the same off fields, joined
  // with commas.
  for (bool armed : settings.armed) channels += std::string(channels.empty() ? "" : ",") + R"({"armed":)" + (armed ? "true," : "false,") + off;
  // Only folder A is set, so freeB is null, and the last start error shows at the top level.
  EXPECT_EQ(serialize_recording_status(build_recording_status(*recorder)),
            R"({"recording":false,"elapsedSecs":0,"activeSlot":"A","freeA":5000000000,"freeB":null,"channels":[)" +
                channels + R"(],"error":"Choose folder A in Recording Settings first."})");

  // A folder the file system cannot answer for has no free space.
  settings.folderB = "/gone";
  EXPECT_EQ(build_recording_status(*make_recorder(settings)).freeB, std::nullopt);
}

TEST_F(RecordingStatusTest, ARunShowsItsSessionsByTheStateRules) {
  test::TempDir dir;
  free_[dir.path()] = 7;
  free_["/b"] = 8;
  RecordingConfig settings;
  settings.armed = std::vector<bool>(8, true);  // ignored while a run lasts
  auto recorder = make_recorder(settings);

  auto run = std::make_shared<RecordingRun>();
  run->folder_a = dir.path();
  run->folder_b = "/b";
  // Started 65 seconds ago, so elapsedSecs reads 65, and active_folder 1 shows as slot "B".
  run->start = std::chrono::steady_clock::now() - 65s;
  run->base = base_;
  run->active_folder = 1;
  ActiveRun active{.stop = std::make_shared<std::atomic<bool>>(false), .run = run};
  // Places a session at a channel index, with a source and a last frame the given time ago.
  auto session = [&](std::size_t index, std::string source, std::chrono::milliseconds ago) {
    auto s = std::make_shared<RecorderSession>("Cam", index);
    s->stats.set_source(std::move(source));
    s->stats.last_frame = signal_at(ago);
    active.sessions[index] = s;
    return s;
  };
  auto writing = session(0, "CAM A (cam)", 100ms);
  writing->stats.width = 1920;
  writing->stats.height = 1080;
  writing->stats.fps = 30;
  writing->part = 2;
  writing->audio = true;
  const fs::path file = dir.path() / "2025-03-07 18.05.09 Wide part 2.mov";
  // Five bytes, which the status reports as the file's size.
  test::write_text_file(file, "12345");
  writing->set_file(file);
  session(2, "CAM C (cam)", 7s);                                  // stale signal
  session(3, "", 100ms);                                          // no source
  session(4, "CAM E (cam)", 100ms)->set_error("Unknown recording error");
  session(5, "CAM F (cam)", 0ms)->stats.last_frame = 0;           // no signal yet
  session(6, "CAM G (cam)", 100ms)->set_file(dir.path() / "deleted.mov");
  // The run is put into the recorder's slot under its lock, since the status reads it from there.
  recorder->lock_run().slot = std::move(active);

  const RecordingStatus status = build_recording_status(*recorder);
  EXPECT_TRUE(status.recording);
  EXPECT_EQ(status.elapsedSecs, 65u);
  EXPECT_EQ(status.activeSlot, "B");
  EXPECT_EQ(status.freeA, 7u);
  EXPECT_EQ(status.freeB, 8u);
  // A fresh frame, a source, no error and a file make "recording". Only the file's name is shown,
  // not its folder.
  EXPECT_EQ(status.channels[0], (RecordingChannelStatus{.armed = true, .state = "recording", .source = "CAM A (cam)",
                                                         .width = 1920, .height = 1080, .fps = 30,
                                                         .file = "2025-03-07 18.05.09 Wide part 2.mov", .bytes = 5,
                                                         .part = 2, .audio = true}));
  // While a run lasts, a channel without a session is not armed, whatever the settings say.
  EXPECT_EQ(status.channels[1], RecordingChannelStatus{});  // no session: off, not armed
  EXPECT_EQ(status.channels[2].state, "no signal");
  EXPECT_EQ(status.channels[3].state, "no source");
  EXPECT_EQ(status.channels[4].state, "error");
  EXPECT_EQ(status.channels[4].error, "Unknown recording error");
  EXPECT_EQ(status.channels[5].state, "no signal");
  // The file is gone, so its name still shows but its size reads zero.
  EXPECT_EQ(status.channels[6].file, "deleted.mov");
  EXPECT_EQ(status.channels[6].bytes, 0u);
  EXPECT_EQ(status.channels[7], RecordingChannelStatus{});

  // The hand-made run is taken out before the recorder is destroyed.
  recorder->lock_run().slot.reset();
}

}  // namespace
}  // namespace tavrin::ndi

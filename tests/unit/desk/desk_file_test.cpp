/*
 * Tests saving the desk to its JSON file and reading it back at start-up. DeskFile writes pretty
 * JSON with private permissions through a ".saving" temporary file, seals passwords, keeps an
 * unreadable file aside and refuses a desk that would not read back. read_working_desk normalises
 * what it reads and falls back to the default desk. Each fixture test has its own temporary
 * folders, a separate sealing-key folder through XDG_DATA_HOME, a runtime and a locked desk that
 * starts as the default.
 */
#include "desk/desk_file.hpp"

#include "core/runtime.hpp"
#include "desk/desk_json_read.hpp"
#include "desk/desk_json_write.hpp"
#include "desk/normalize.hpp"
#include "platform/secret_seal.hpp"
#include "support/run_async.hpp"
#include "support/scoped_env.hpp"
#include "support/test_support.hpp"
#include "support/text_files.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tavrin::desk {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The stat result is not checked, so a failed stat leaves the zeroed struct and gives 0. The mask
// keeps the permission and special bits and drops the file type.
mode_t mode_of(const fs::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

// A desk that uses every record, with text that needs escaping.
Desk rich_desk() {
  Desk desk;
  // Slot 1 is the channel with id 2, the id the stored camera below refers to.
  ChannelConfig& c = desk.channels[1];
  // Quote, backslash, slash, non-ASCII text, tab, newline and low controls all exercise escaping.
  c.name = "Wide \"left\" \\ / caméra 東京 \t\n\x01\x1f end";
  c.host = "10.0.0.9";
  c.isEnabled = true;
  c.protocolKind = ProtocolKind::PanasonicHcRop;
  c.viscaTransport = ViscaTransport::RawUDP;
  c.username = "operator";
  c.password = "hunter2-secret";
  c.tallyKey = "Input 2";
  c.midiBinding = MidiBinding{MidiBindingKind::ControlChange, 3, 64};
  c.presetTracking = {{10, true}, {2, false}, {-1, true}};
  c.presetFocus = {{1, -20}};
  c.presetAdvancedTracking = {{3, {true, 1, 2, 0}}};
  c.presetStored = {10, 2, 1};
  c.presetExposure = {{16, {true, 30, 1600, 9, false, 1}}};
  c.expRecallEnabled = true;
  desk.viewMode = "ndiGrid2";
  desk.speeds = {24, 1, 7};
  desk.tally = {TallyKind::Obs, "obs.local", 4455, "t4lly-secret"};
  desk.midiMap.bindings = {{"select1", {MidiBindingKind::Note, 0, 36}}, {"zoom", {MidiBindingKind::ControlChange, 15, 1}}};
  desk.control = {false, 9111};
  StoredCamera camera{2, c.name, {}};
  camera.settings.colorTemperature = 5600;
  camera.settings.hue = -3;
  // The second camera has the largest 64-bit id and an empty name, to test that edge.
  desk.cameraState = CameraState{"2025-03-01T18:04:09Z", {camera, StoredCamera{18446744073709551615u, "", {}}}};
  desk.presetTrackingDelay = 0.25;
  return desk;
}

// One desk change as commands make them: change under the lock, then save.
boost::asio::awaitable<void> change_and_save(core::Locked<Desk>& desk, DeskFile& file, int i) {
  {
    // The guard's scope ends before save_desk, so the change is complete and the lock released
    // when saving starts. i % 8 stays within the eight channels, and pan stays in 1..24.
    auto guard = co_await desk.lock();
    guard->channels[i % 8].name = "change " + std::to_string(i);
    guard->speeds.pan = i % 24 + 1;
  }
  co_await save_desk(desk, file);
}

class DeskFileTest : public ::testing::Test {
 protected:
  void save(DeskFile& file) { test::run_async(runtime_.executor(), save_desk(desk_, file)); }
  void change(const std::function<void(Desk&)>& edit) {
    test::run_async(runtime_.executor(), [&]() -> boost::asio::awaitable<void> {
      auto desk = co_await desk_.lock();
      edit(*desk);
    }());
  }

  // Members are built in declaration order: key_folder_ needs keys_, and path_ needs dir_.
  test::TempDir dir_;
  test::TempDir keys_;
  // Pointing XDG_DATA_HOME at keys_ makes sealing use a key in this test's own folder.
  test::ScopedEnv key_folder_{"XDG_DATA_HOME", keys_.path().string()};
  fs::path path_ = dir_.path() / "config" / "com.kelmworks.tavrin" / "desk.json";
  core::Runtime runtime_;
  core::Locked<Desk> desk_{desk_default()};
};

TEST_F(DeskFileTest, WithoutAPathNothingIsWritten) {
  DeskFile file(std::nullopt, runtime_.blocking());
  save(file);
  // The folder stays empty without a path.
  EXPECT_TRUE(fs::is_empty(dir_.path()));
}

TEST_F(DeskFileTest, CreatesAPrivateFolderAndFileHoldingThePrettyDesk) {
  DeskFile file(path_, runtime_.blocking());
  change([](Desk& desk) { desk.viewMode = "eight"; });
  save(file);
  Desk expected = desk_default();
  expected.viewMode = "eight";
  // The file is exactly the pretty serialisation, with no newline after the final brace.
  EXPECT_EQ(test::read_text_file(path_), serialize_desk_pretty(expected).value());
  EXPECT_THAT(test::read_text_file(path_), StartsWith("{\n  \"channels\": [\n    {\n      \"id\": 1,\n"));
  EXPECT_EQ(test::read_text_file(path_).back(), '}');
  // The file is 0600, and both folders the save created are 0700.
  EXPECT_EQ(mode_of(path_), 0600u);
  EXPECT_EQ(mode_of(path_.parent_path()), 0700u);
  EXPECT_EQ(mode_of(path_.parent_path().parent_path()), 0700u);
  // The temporary file is gone after a successful save.
  EXPECT_FALSE(fs::exists(fs::path(path_) += ".saving"));
}

TEST_F(DeskFileTest, FileIsWhatPythonWritesForItAndHoldsNoPlainPassword) {
  DeskFile file(path_, runtime_.blocking());
  change([](Desk& desk) { desk = rich_desk(); });
  save(file);
  const std::string text = test::read_text_file(path_);
  EXPECT_THAT(text, Not(HasSubstr("hunter2-secret")));
  EXPECT_THAT(text, Not(HasSubstr("t4lly-secret")));
  // Both passwords are absent from the file, and the channel password is stored with the
  // "sealed:v1:" prefix.
  EXPECT_THAT(text, HasSubstr(R"("password": "sealed:v1:)"));

  const WorkingDeskRead read = read_working_desk(path_);
  EXPECT_FALSE(read.unreadable);
  EXPECT_EQ(read.desk, rich_desk());
  // Reading unseals, so the desk in memory holds the plain password again.
  EXPECT_THAT(serialize_desk(read.desk), HasSubstr(R"("password":"hunter2-secret")"));

  // The desk as read, written again (its passwords sealed afresh).
  const fs::path first = dir_.path() / "first.json";
  fs::rename(path_, first);
  change([&](Desk& desk) { desk = read.desk; });
  save(file);
  const std::vector<fs::path> files{first, path_};
  // The second save seals afresh, so its sealed text differs from the first file. Each file is
  // therefore compared with its own Python dump rather than with the other.
  const auto python = test::python_json_dumps(files, false);
  EXPECT_EQ(text, python[0]);
  EXPECT_EQ(test::read_text_file(path_), python[1]);
}

TEST_F(DeskFileTest, StartUpReadNormalisesTheDesk) {
  fs::create_directories(path_.parent_path());
  // Two leading byte order marks are stripped before parsing.
  std::string text = "\xEF\xBB\xBF\xEF\xBB\xBF{\"channels\":[";
  // Channels 8 down to 1 have empty names, then an id-9 entry follows.
  for (int id = 8; id >= 1; --id) text += "{\"id\":" + std::to_string(id) + ",\"name\":\"\"},";
  text += R"({"id":9}],"speeds":{"pan":30,"tilt":30,"zoom":30}})";
  test::write_text_file(path_, text);
  const WorkingDeskRead read = read_working_desk(path_);
  EXPECT_FALSE(read.unreadable);
  ASSERT_EQ(read.desk.channels.size(), 8u);
  for (std::uint64_t slot = 0; slot < 8; ++slot) {
    EXPECT_EQ(read.desk.channels[slot].id, slot + 1);
    EXPECT_EQ(read.desk.channels[slot].name, "CAM " + std::to_string(slot + 1));
  }
  // Reading yields eight channels ordered by id, each empty name replaced by "CAM n". The speeds
  // are clamped from 30 to 24, 23 and 7.
  EXPECT_EQ(read.desk.speeds, (Speeds{24, 23, 7}));
}

TEST_F(DeskFileTest, AMissingFileGivesTheDefaultDeskAndCreatesNothing) {
  const WorkingDeskRead read = read_working_desk(path_);
  EXPECT_EQ(read.desk, desk_default());
  EXPECT_FALSE(read.unreadable);
  // Reading a missing file creates no folder, and with no path at all the default desk is also
  // returned.
  EXPECT_FALSE(fs::exists(path_.parent_path()));
  EXPECT_EQ(read_working_desk(std::nullopt).desk, desk_default());
}

TEST_F(DeskFileTest, AnUnreadableFileIsKeptBeforeTheFirstSaveReplacesIt) {
  fs::create_directories(path_.parent_path());
  // The duplicate key "pan" makes the file unreadable.
  test::write_text_file(path_, R"({"speeds":{"pan":1,"pan":2}})");
  ::testing::internal::CaptureStderr();
  const WorkingDeskRead read = read_working_desk(path_);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");  // start-up stays silent
  EXPECT_EQ(read.desk, desk_default());
  ASSERT_TRUE(read.unreadable);
  EXPECT_THAT(*read.unreadable, HasSubstr("duplicate field `pan`"));

  // Given the read's message, the first save copies the old file to ".unreadable" and logs one
  // line with the reason. It then writes a desk that parses.
  DeskFile file(path_, runtime_.blocking(), read.unreadable);
  ::testing::internal::CaptureStderr();
  save(file);
  const std::string said = ::testing::internal::GetCapturedStderr();
  const fs::path kept = fs::path(path_) += ".unreadable";
  EXPECT_EQ(test::read_text_file(kept), R"({"speeds":{"pan":1,"pan":2}})");
  EXPECT_THAT(said, HasSubstr(*read.unreadable));
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1);
  EXPECT_TRUE(deserialize_desk(test::read_text_file(path_)));

  ::testing::internal::CaptureStderr();
  change([](Desk& desk) { desk.viewMode = "ndi"; });
  save(file);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  // A later save logs nothing and leaves the kept copy as it was.
  EXPECT_EQ(test::read_text_file(kept), R"({"speeds":{"pan":1,"pan":2}})");
}

TEST_F(DeskFileTest, APasswordThatCannotBeUnsealedReadsAsEmpty) {
  const std::string sealed = platform::seal_secret("camera-pw").value();
  test::TempDir other_keys;
  test::ScopedEnv other_key_folder("XDG_DATA_HOME", other_keys.path().string());
  // Sealing again under the new folder creates a different key, so the earlier sealed text cannot
  // be unsealed.
  ASSERT_TRUE(platform::seal_secret("x"));  // this user now has another key

  fs::create_directories(path_.parent_path());
  test::write_text_file(path_, R"({"channels":[{"id":3,"name":"Kept","password":")" + sealed +
                        R"("}],"tally":{"password":"plain tally pw"}})");
  ::testing::internal::CaptureStderr();
  const WorkingDeskRead read = read_working_desk(path_);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(read.unreadable);
  EXPECT_EQ(read.desk.channels[2].name, "Kept");
  // The unsealable password reads as empty while the rest of the channel is kept. slot 2 is id 3.
  EXPECT_EQ(read.desk.channels[2].password, "");
  EXPECT_EQ(read.desk.tally.password, "plain tally pw");
  EXPECT_THAT(said, HasSubstr("channel 3"));
  EXPECT_THAT(said, Not(HasSubstr(sealed)));
  // One line names channel 3 without the sealed text, and the plain tally password passes through.
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1);
}

TEST_F(DeskFileTest, APlainPasswordReadsAsItIsAndIsSealedAtTheNextSave) {
  fs::create_directories(path_.parent_path());
  test::write_text_file(path_, R"({"channels":[{"id":1,"password":"plain-pw"}]})");
  const WorkingDeskRead read = read_working_desk(path_);
  EXPECT_EQ(read.desk.channels[0].password, "plain-pw");
  change([&](Desk& desk) { desk = read.desk; });
  DeskFile file(path_, runtime_.blocking());
  save(file);
  EXPECT_THAT(test::read_text_file(path_), Not(HasSubstr("plain-pw")));
  // The saved file holds the password sealed, and reading it back gives the plain text again.
  EXPECT_EQ(read_working_desk(path_).desk.channels[0].password, "plain-pw");
}

TEST_F(DeskFileTest, FiftyConcurrentChangesLeaveTheLastDeskAndNeverATornFile) {
  DeskFile file(path_, runtime_.blocking());
  // The first save makes the file exist before the reader starts, and the password makes every
  // save seal.
  change([](Desk& desk) { desk.channels[0].password = "pw"; });
  save(file);

  std::atomic<bool> saving{true};
  std::atomic<int> bad_reads{0};
  std::thread reader([&] {
    // The reader parses whatever is on disk the whole time. Any text that does not parse counts as
    // a torn file.
    while (saving) {
      const std::string text = test::read_text_file(path_);
      if (!deserialize_desk(text)) ++bad_reads;
    }
  });
  std::vector<std::future<void>> tasks;
  for (int i = 0; i < 50; ++i) {
    tasks.push_back(boost::asio::co_spawn(runtime_.executor(), change_and_save(desk_, file, i), boost::asio::use_future));
  }
  for (auto& task : tasks) task.get();
  saving = false;
  reader.join();

  EXPECT_EQ(bad_reads, 0);
  const Desk last = test::run_async(runtime_.executor(), [this]() -> boost::asio::awaitable<Desk> {
    auto desk = co_await desk_.lock();
    co_return snapshot_desk(*desk);
  }());
  // After all 50 saves the file holds the desk as it is in memory now.
  EXPECT_EQ(read_working_desk(path_).desk, last);
}

TEST_F(DeskFileTest, AFailedWriteKeepsThePreviousFileAndSaysSo) {
  DeskFile file(path_, runtime_.blocking());
  save(file);
  const std::string before = test::read_text_file(path_);
  // A folder at the temporary path makes creating the temporary file fail.
  fs::create_directory(fs::path(path_) += ".saving");  // the temporary file cannot be made
  change([](Desk& desk) { desk.viewMode = "eight"; });
  ::testing::internal::CaptureStderr();
  save(file);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("desk.json: the desk was not saved"));
  EXPECT_EQ(test::read_text_file(path_), before);
}

TEST_F(DeskFileTest, ADeskThatWouldNotReadBackIsNotWritten) {
  DeskFile file(path_, runtime_.blocking());
  save(file);
  const std::string before = test::read_text_file(path_);
  // An infinite delay cannot be written as a JSON number, so this save is refused before writing.
  change([](Desk& desk) { desk.presetTrackingDelay = std::numeric_limits<double>::infinity(); });
  ::testing::internal::CaptureStderr();
  save(file);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("not a finite number"));
  EXPECT_EQ(test::read_text_file(path_), before);
}

// The process is killed part-way through writing the desk (here by the file
// size limit's signal): desk.json still holds the previous desk.
TEST(DeskFileWrite, AProcessKilledMidSaveLeavesThePreviousFile) {
  test::TempDir dir;
  const fs::path path = dir.path() / "desk.json";
  const std::string before = serialize_desk_pretty(desk_default()).value();
  test::write_text_file(path, before);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // In the child, core dumps are off and files may not grow past 1024 bytes, so writing beyond
  // that raises SIGXFSZ during the write.
  if (child == 0) {
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    const rlimit small{1024, 1024};
    ::setrlimit(RLIMIT_FSIZE, &small);
    boost::asio::thread_pool pool(1);
    DeskFile file(path, pool);
    Desk changed = desk_default();
    changed.viewMode = "eight";
    file.write(changed);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
  // The signal came mid-write, yet desk.json still holds the earlier text and reads as the default
  // desk.
  EXPECT_EQ(test::read_text_file(path), before);
  EXPECT_EQ(read_working_desk(path).desk, desk_default());
}

}  // namespace
}  // namespace tavrin::desk

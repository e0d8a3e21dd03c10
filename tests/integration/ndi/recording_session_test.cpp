#include "ndi/record/recording_session.hpp"

#include "ndi/ndi_log.hpp"
#include "ndi/ndi_recorder.hpp"
#include "ndi/record/recording_status.hpp"
#include "support/eventually.hpp"
#include "support/recorder_stand_in.hpp"
#include "support/recording_shell.hpp"
#include "support/test_support.hpp"
#include "support/text_files.hpp"

#include <gtest/gtest.h>


namespace tavrin::ndi {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

// The url is passed to the program as "-u"; a source with an empty url gets no "-u" at all, as the
// Camera 2 argv shows.
const NdiSource kCamA{"CAM A (cam)", "10.0.0.2:5961"};
// Prefix of every output name: output() joins the A folder, this stamp, a space and the session
// label.
constexpr const char* kStamp = "2025-03-07 18.05.09";

// Runs built by hand: sessions on the stand-in program, kept in a recorder's
// run slot so that its status can be asked.
class RecordingSessions : public ::testing::Test {
 protected:
  // The A folder must exist before a session writes into it, and log_text() reads the same ndi.log
  // path set here.
  RecordingSessions() {
    fs::create_directories(folder_a_);
    log_.set_path(dir_.path() / "ndi.log");
  }
  // run->log points at log_, so the threads must be joined here, before the members they use are
  // destroyed.
  ~RecordingSessions() override { stop(); }

  // A run with one session per entry (camera index, label) on `program`.
  void start(std::vector<std::pair<std::size_t, std::string>> cameras, std::uint32_t split_minutes = 0,
             fs::path program = test::recorder_stand_in_program()) {
    auto run = std::make_shared<RecordingRun>();
    run->stamp = kStamp;
    run->folder_a = folder_a_;
    run->start = std::chrono::steady_clock::now();
    run->base = engine_->base();
    run->split_minutes = split_minutes;
    run->log = &log_;
    // One stop flag is shared by every session of the run, so a single store ends them all.
    ActiveRun active{.stop = std::make_shared<std::atomic<bool>>(false), .run = run};
    for (const auto& [index, label] : cameras) {
      auto session = std::make_shared<RecorderSession>(label, index);
      active.sessions[index] = session;
      // Each thread holds its own shared_ptr copies of the session and the run, so both stay alive
      // until the thread returns.
      auto thread = platform::spawn_thread("rec-" + std::to_string(index), 0,
                                           [program, session, run, stop = active.stop, timing = timing_] {
                                             run_recording_session(program, session, run, stop, timing);
                                           });
      ASSERT_TRUE(thread) << thread.error();
      active.threads.push_back(std::move(*thread));
    }
    // The slot is filled only after every thread has spawned, so session() and the status see the
    // whole run at once.
    recorder_->lock_run().slot = std::move(active);
  }

  // Tells the sessions to stop and waits for their wind-down.
  void stop() {
    // The guard from lock_run() lasts only for this statement, so the joins below run without
    // holding it.
    auto taken = std::exchange(recorder_->lock_run().slot, std::nullopt);
    // A second call, from the destructor after a test's own stop(), finds the slot empty and does
    // nothing.
    if (!taken) return;
    taken->stop->store(true);
    for (auto& thread : taken->threads) thread.join();
  }

  // Precondition: start() has run and created a session at this index, because neither the slot
  // nor the session is checked.
  RecorderSession& session(std::size_t index) { return *recorder_->lock_run().slot->sessions[index]; }

  // The error_code form of exists does not throw, and before the first line is logged the text is
  // simply empty.
  std::string log_text() const {
    std::error_code missing;
    return fs::exists(dir_.path() / "ndi.log", missing) ? test::read_text_file(dir_.path() / "ndi.log") : "";
  }
  // Whether a line of the log is `line`, or begins with it when `whole` is false.
  bool logged(const std::string& line, bool whole = true) const {
    // Each log line has a stamp that ends in "] ", so with whole set the search is for "] line\n",
    // an exact match; without it only the beginning must match.
    return log_text().find("] " + line + (whole ? "\n" : "")) != std::string::npos;
  }
  bool log_eventually(const std::string& line, bool whole = true) const {
    // Polls for up to 20 s, then reports the whole log text when the line never shows up.
    const bool seen = test::eventually([&] { return logged(line, whole); }, 20s);
    EXPECT_TRUE(seen) << "no line \"" << line << "\" in:\n" << log_text();
    return seen;
  }

  // The name has no extension; the program adds ".mov", as the "recorder writing ... .mov" lines
  // show.
  std::string output(const std::string& label) const { return (folder_a_ / (std::string(kStamp) + " " + label)).string(); }

  test::TempDir dir_;
  fs::path folder_a_ = dir_.path() / "A";
  NdiLog log_;
  std::shared_ptr<test::RecordingShell> shell_ = std::make_shared<test::RecordingShell>();
  std::shared_ptr<NdiEngine> engine_ = std::make_shared<NdiEngine>(shell_, std::chrono::steady_clock::now());
  std::shared_ptr<NdiRecorder> recorder_ =
      std::make_shared<NdiRecorder>(shell_, std::nullopt, engine_, [] {}, RecordingConfig{});
  // quit_limit is the "2 s" in the forced-end log line.
  RecordingTiming timing_{.quit_limit = 2s, .split_minute = 2s};
};

TEST_F(RecordingSessions, RecordsTheCameraSourceIntoItsFileUntilTheStop) {
  test::RecorderStandIn program(json{{"progressMs", 100}});
  // Log lines number sessions from one, so camera index 0 logs as "record 1" and index 1 as
  // "record 2".
  start({{0, "Wide"}, {1, "Camera 2"}});
  set_source_slot(session(0).source_slot, kCamA);
  set_source_slot(session(1).source_slot, NdiSource{"CAM B (cam)", ""});

  log_eventually("record 1: source is CAM A (cam)");
  log_eventually("record 1: starting the recorder on CAM A (cam) -> " + output("Wide"));
  // The frame rate is logged as the exact fraction 30000/1001, about 29.97, while the status below
  // reports it as 30.
  log_eventually("record 1: recorder writing " + output("Wide") + ".mov (1920x1080 at 30000/1001)");
  ASSERT_TRUE(program.find(output("Wide"), "start"));
  EXPECT_EQ(program.events()[*program.find(output("Wide"), "start")]["argv"],
            json({"-i", "CAM A (cam)", "-u", "10.0.0.2:5961", "-o", output("Wide"), "-nothumbnail", "-noautochop"}));
  ASSERT_TRUE(test::eventually([&] { return program.find(output("Camera 2"), "start").has_value(); }));
  EXPECT_EQ(program.events()[*program.find(output("Camera 2"), "start")]["argv"],
            json({"-i", "CAM B (cam)", "-o", output("Camera 2"), "-nothumbnail", "-noautochop"}));

  RecordingChannelStatus camera;
  // Waits until audio has been seen and more than 4096 bytes are counted, so the status reflects
  // real progress before its fields are checked.
  ASSERT_TRUE(test::eventually([&] {
    camera = build_recording_status(*recorder_).channels[0];
    return camera.audio && camera.bytes > 4096;
  })) << serialize_recording_status(build_recording_status(*recorder_));
  EXPECT_EQ(camera.state, "recording");
  EXPECT_EQ(camera.source, "CAM A (cam)");
  EXPECT_EQ(camera.width, 1920);
  EXPECT_EQ(camera.height, 1080);
  EXPECT_EQ(camera.fps, 30u);
  EXPECT_EQ(camera.file, std::string(kStamp) + " Wide.mov");
  EXPECT_EQ(camera.part, 1u);
  EXPECT_EQ(camera.error, "");

  // A new url for the same name keeps the file; a new name rolls over.
  set_source_slot(session(0).source_slot, NdiSource{"CAM A (cam)", "10.0.0.3:5961"});
  // find differing from rfind means the line now appears at least twice: the same name with a new
  // url is logged again without a new part.
  ASSERT_TRUE(test::eventually([&] {
    const std::string log = log_text();
    return log.find("record 1: source is CAM A (cam)") != log.rfind("record 1: source is CAM A (cam)");
  }));
  set_source_slot(session(0).source_slot, NdiSource{"CAM C (cam)", ""});
  log_eventually("record 1: source is CAM C (cam)");
  // A different name starts "Wide part 2", and the test waits for that part's "started" event, not
  // just its launch.
  ASSERT_TRUE(test::eventually([&] { return program.find(output("Wide part 2"), "started").has_value(); }));
  EXPECT_EQ(program.events()[*program.find(output("Wide part 2"), "start")]["argv"][1], "CAM C (cam)");
  // The first file is told to quit once the second writes.
  log_eventually("record 1: recorder finished " + output("Wide") + ".mov — ", false);
  // Event indexes give order: part 2 was writing before part 1 was told to quit, so the recording
  // has no gap.
  EXPECT_LT(*program.find(output("Wide part 2"), "started"), *program.find(output("Wide"), "quit"));

  // Stopping ends both remaining programs with a normal quit, and no forced end within the 2 s
  // limit is logged.
  stop();
  EXPECT_TRUE(logged("record 1: recorder finished"));
  EXPECT_TRUE(logged("record 2: recorder finished"));
  EXPECT_TRUE(program.find(output("Wide part 2"), "quit"));
  EXPECT_TRUE(program.find(output("Camera 2"), "quit"));
  EXPECT_FALSE(logged("record 1: a recorder did not finish in 2 s, ended it"));
}

TEST_F(RecordingSessions, SplitsStartTheNextPartBeforeTheLastOneQuits) {
  test::RecorderStandIn program(json{{"progressMs", 100}});
  // A split of one minute starts part 2 of the same source, with part 1 still running until part 2
  // has started.
  start({{0, "Wide"}}, 1);
  set_source_slot(session(0).source_slot, kCamA);
  ASSERT_TRUE(test::eventually([&] { return program.find(output("Wide part 2"), "started").has_value(); }, 20s));
  ASSERT_TRUE(test::eventually([&] { return program.find(output("Wide"), "quit").has_value(); }));
  EXPECT_LT(*program.find(output("Wide part 2"), "started"), *program.find(output("Wide"), "quit"));
  EXPECT_EQ(program.events()[*program.find(output("Wide part 2"), "start")]["argv"][1], "CAM A (cam)");
  ASSERT_TRUE(test::eventually([&] { return build_recording_status(*recorder_).channels[0].part == 2; }));
}

TEST_F(RecordingSessions, AProgramThatEndsByItselfIsStartedAgainAsTheNextPart) {
  test::RecorderStandIn program(json{{"exitAfterMs", 400},
                                     {"exitCode", 3},
                                     {"extra", {"<record_error/>"}},
                                     {"byOutput", {{{"match", " part 2"}, {"exitAfterMs", nullptr}, {"extra", json::array()}}}}});
  start({{0, "Wide"}});
  set_source_slot(session(0).source_slot, kCamA);
  // A record_error with no text is logged as "Unknown recording error" and puts the channel into
  // the error state.
  log_eventually("record 1: recorder error: Unknown recording error");
  EXPECT_TRUE(test::eventually([&] { return build_recording_status(*recorder_).channels[0].state == "error"; }));
  log_eventually("record 1: the recorder for " + output("Wide") +
                 ".mov ended on its own (exit code: 3) — camera lost? starting again in 2 s");
  // The restart writes a new part instead of reusing the first file's name.
  log_eventually("record 1: starting the recorder on CAM A (cam) -> " + output("Wide part 2"));
  // Its record_started clears the error.
  RecordingChannelStatus camera;
  ASSERT_TRUE(test::eventually([&] {
    camera = build_recording_status(*recorder_).channels[0];
    return camera.part == 2 && camera.state == "recording";
  }));
  EXPECT_EQ(camera.error, "");
  EXPECT_EQ(camera.file, std::string(kStamp) + " Wide part 2.mov");
}

TEST_F(RecordingSessions, AProgramThatIgnoresTheQuitIsEndedAfterTheLimit) {
  test::RecorderStandIn program(json{{"ignoreQuit", true}});
  start({{0, "Wide"}});
  set_source_slot(session(0).source_slot, kCamA);
  log_eventually("record 1: recorder writing " + output("Wide") + ".mov", false);
  stop();
  const std::string log = log_text();
  const auto ended = log.find("] record 1: a recorder did not finish in 2 s, ended it\n");
  ASSERT_NE(ended, std::string::npos) << log;
  // The forced end is logged first, and the session still logs its "recorder finished" line after
  // it.
  EXPECT_GT(log.find("] record 1: recorder finished\n"), ended);
  EXPECT_TRUE(program.find(output("Wide"), "quit ignored"));
}

TEST_F(RecordingSessions, ReadsElementsCutAcrossWritesWithEntitiesAndTextAround) {
  test::RecorderStandIn program(
      json{{"split", true}, {"extra", {"junk <record_warning warning=\"disk &amp; fan\"/> junk </x>\n"}}});
  // The & in the label appears in the output path as given.
  start({{0, "a&b"}});
  set_source_slot(session(0).source_slot, kCamA);
  log_eventually("record 1: recorder writing " + output("a&b") + ".mov (1920x1080 at 30000/1001)");
  // The entity is decoded, so the warning reads "disk & fan".
  log_eventually("record 1: recorder warning: disk & fan");
  const std::string log = log_text();
  // find equals rfind, so "recorder writing" appears only once even though the element arrived in
  // pieces.
  EXPECT_EQ(log.find("recorder writing"), log.rfind("recorder writing")) << log;
}

TEST_F(RecordingSessions, AProgramThatCannotStartIsTriedAgainAndShownAsTheError) {
  // A short retry keeps the second failed start well inside the default wait.
  timing_.retry_after = 300ms;
  start({{0, "Wide"}}, 0, dir_.path() / "missing" / "ndi-record");
  set_source_slot(session(0).source_slot, kCamA);
  const std::string failure = "record 1: could not start NDI's recording program: No such file or directory";
  log_eventually(failure);
  EXPECT_TRUE(test::eventually([&] {
    const std::string log = log_text();
    // At least two copies of the failure line show that the start was tried again.
    return log.find(failure) != log.rfind(failure);
  }));
  const auto camera = build_recording_status(*recorder_).channels[0];
  EXPECT_EQ(camera.state, "error");
  // The status error is the log message without its "record 1: " prefix.
  EXPECT_EQ(camera.error, "could not start NDI's recording program: No such file or directory");
}

// File names have whole seconds: a name that exists, or that another instance
// may still be writing, is never given twice.
TEST_F(RecordingSessions, TakesTheNextPartWhileTheNameIsTakenAndEndsQuietlyWithoutASource) {
  // neverStart means no program reports "started", so names stay taken by the sessions that asked
  // first.
  test::RecorderStandIn program(json{{"neverStart", true}});
  test::write_text_file(output("Solo") + ".mov", "older recording");
  // Sessions 0 and 1 share the label Wide, so the second gets "Wide part 2". The existing Solo.mov
  // pushes Solo to "Solo part 2". Idle never receives a source.
  start({{0, "Wide"}, {1, "Wide"}, {2, "Solo"}, {3, "Idle"}});
  for (std::size_t i : {0, 1, 2}) set_source_slot(session(i).source_slot, kCamA);
  for (const char* name : {"Wide", "Wide part 2", "Solo part 2"})
    EXPECT_TRUE(test::eventually([&] { return program.find(output(name), "start").has_value(); })) << name;
  // The older recording is left untouched.
  EXPECT_EQ(test::read_text_file(output("Solo") + ".mov"), "older recording");
  EXPECT_EQ(build_recording_status(*recorder_).channels[3].state, "no source");
  stop();
  // A session with no source still logs "recorder finished" at stop, yet its program was never
  // started.
  EXPECT_TRUE(logged("record 4: recorder finished"));
  EXPECT_FALSE(program.find(output("Idle"), "start"));
}

}  // namespace
}  // namespace tavrin::ndi

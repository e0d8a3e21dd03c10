// The preview's receivers, encoders and set against the stand-in runtime.
#include "ndi/ndi_engine.hpp"
#include "ndi/ndi_log.hpp"
#include "ndi/preview_receiver.hpp"
#include "ndi/preview_set.hpp"

#include "support/eventually.hpp"
#include "support/ndi_stand_in.hpp"
#include "support/recording_channel_sink.hpp"
#include "support/thread_names.hpp"
#include "support/recording_shell.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace tavrin::ndi {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;
using test::threads_named;
using test::threads_named_exactly;

constexpr core::PageChannelId kPage{7};

class Preview : public ::testing::Test {
 protected:
  // The engine's base instant lies `age` in the past.
  explicit Preview(json scenario = {}, ThreadStarter start_thread = system_thread_starter(),
                   std::chrono::steady_clock::duration age = {})
      : stand_in_(std::move(scenario)) {
    // Pointing the log into the temporary directory keeps each test's log apart, and the path is
    // set before the engine receives a pointer to the log.
    log_.set_path(dir_.path() / "ndi.log");
    // With the default zero `age`, the base instant is the moment of construction. `start_thread`
    // lets a fixture pass a ThreadStarter that refuses chosen thread names.
    engine_ = std::make_shared<NdiEngine>(shell_, std::chrono::steady_clock::now() - age,
                                          NdiEngineOptions{.runtime_search = {.program_folder = test::ndi_stand_in_folder("v6")},
                                                           .log = &log_,
                                                           .page_channels = sink_,
                                                           .start_thread = std::move(start_thread)});
    // Messages sent to kPage are recorded only once the sink has the channel open; messages()
    // reads them back.
    sink_->open_channel(kPage);
  }
  // The destructor stops the receiver, so a test that ends early on a failed ASSERT still joins
  // the thread; destroying a joinable std::thread would call std::terminate.
  ~Preview() override { stop_receiver(); }

  std::string log_text() const {
    // A log file that was never created reads as an empty string, so lookups before the first line
    // simply find nothing.
    return fs::exists(dir_.path() / "ndi.log") ? test::read_text_file(dir_.path() / "ndi.log") : std::string();
  }
  bool logged(const std::string& line) const {
    // Matching "] " before and "\n" after the text keeps a short line such as "stop" from matching
    // a longer one. It retries because receivers write the log from their own threads.
    return test::eventually([&] { return log_text().find("] " + line + "\n") != std::string::npos; });
  }
  std::size_t count_logged(const std::string& line) const {
    const std::string text = log_text();
    std::size_t count = 0;
    // Each search restarts one byte past the previous hit, so every occurrence counts once. Unlike
    // logged, this reads the log a single time and does not wait.
    for (auto at = text.find("] " + line + "\n"); at != std::string::npos; at = text.find("] " + line + "\n", at + 1)) ++count;
    return count;
  }
  // The messages the page took, with tag `tag`.
  std::vector<std::vector<std::uint8_t>> messages(std::uint8_t tag) const {
    std::vector<std::vector<std::uint8_t>> out;
    // The first byte of each message is its tag, and the tests look up a slot's pictures by the
    // slot number. Empty messages are skipped so that reading bytes[0] stays in range.
    for (auto& m : sink_->messages())
      if (!m.bytes.empty() && m.bytes[0] == tag) out.push_back(m.bytes);
    return out;
  }

  // Runs the receiver of `slot` on its own, following `source_`.
  void start_receiver(std::uint8_t slot) {
    // The runtime is found through the engine, so it comes from the "v6" folder passed in the
    // constructor. A failed ASSERT returns here before any thread is started.
    auto runtime = load_ndi_runtime(*engine_);
    ASSERT_TRUE(runtime) << runtime.error();
    // Slot 8 gets the main picture profile with the engine's peaking; every other slot gets a
    // thumbnail placed by the engine's grid.
    receiver_ = PreviewReceiver{.slot = slot,
                                .profile = slot == 8 ? main_picture_profile(engine_->peaking())
                                                     : thumbnail_profile(slot, engine_->grid()),
                                .runtime = *runtime,
                                .source = source_,
                                .stats = stats_,
                                .flag = flag_,
                                .engine = engine_.get()};
    // The thread reads receiver_ through `this`, so receiver_ must not be reassigned while the
    // thread runs.
    thread_ = std::thread([this] { run_preview_receiver(receiver_); });
  }
  void stop_receiver() {
    // The shared flag is what asks run_preview_receiver to return. Calling this twice is harmless
    // because the thread is no longer joinable after the first join.
    flag_->store(true);
    if (thread_.joinable()) thread_.join();
  }

  // Members are destroyed in reverse order, so the engine goes before the log it points to, and
  // the directory holding the log goes last.
  test::TempDir dir_;
  test::NdiStandIn stand_in_;
  NdiLog log_;
  std::shared_ptr<test::RecordingShell> shell_ = std::make_shared<test::RecordingShell>();
  std::shared_ptr<test::RecordingChannelSink> sink_ = std::make_shared<test::RecordingChannelSink>();
  std::shared_ptr<NdiEngine> engine_;
  // These three are shared with the receiver: the source it follows, the stats it reports and the
  // flag that stops it.
  std::shared_ptr<SourceSlot> source_ = std::make_shared<SourceSlot>();
  std::shared_ptr<ReceiverStats> stats_ = std::make_shared<ReceiverStats>();
  std::shared_ptr<ReceiverSetFlag> flag_ = std::make_shared<ReceiverSetFlag>(false);
  PreviewReceiver receiver_;
  std::thread thread_;
};

// At 50 fps a frame arrives every 20 ms, which is more often than the 25 ms hand-off limit checked
// below.
class FullHdSource : public Preview {
 protected:
  FullHdSource() : Preview(json{{"video", {{"width", 1920}, {"height", 1080}, {"fourcc", "RGBX"}, {"fps", 50}}}}) {}
};

TEST_F(FullHdSource, AThumbnailFollowsItsSlotAndHandsOffAtMostEvery25Ms) {
  engine_->page_link()->attach(kPage);
  start_receiver(3);
  // Once the create call is seen, the receiver thread has finished its setup; only then are its
  // calls checked.
  ASSERT_TRUE(test::eventually([&] { return stand_in_.count_calls("NDIlib_recv_create_v3") == 1; }));
  EXPECT_EQ(stand_in_.calls().front(), "NDIlib_initialize");
  // Slot 3's receiver is named "Tavrin 4", so receiver names count cameras from one.
  EXPECT_EQ(stand_in_.count_calls("NDIlib_recv_create_v3 name=\"Tavrin 4\" color=2 bandwidth=0 fields=0"), 1u);
  EXPECT_EQ(stand_in_.count_calls("NDIlib_recv_connect"), 0u) << "unconnected until the slot has a source";

  set_source_slot(*source_, NdiSource{"CAM A", "10.0.0.2:5961"});
  EXPECT_TRUE(logged("recv 3: connecting to CAM A (10.0.0.2:5961)"));
  EXPECT_TRUE(logged("recv 3: first frame 1920x1080 fourcc 0x58424752"));
  EXPECT_EQ(stats_->source(), "CAM A");
  // Counting from `before` leaves out pictures sent before the timing began.
  const std::size_t before = messages(3).size();
  const auto began = std::chrono::steady_clock::now();
  ASSERT_TRUE(test::eventually([&] { return messages(3).size() >= before + 10; }));
  const auto elapsed = std::chrono::steady_clock::now() - began;
  const auto sent = messages(3).size() - before;
  // Never faster than one picture every 25 ms (one may be on its way already).
  EXPECT_LE(sent, static_cast<std::size_t>(elapsed / 25ms) + 2) << sent;
  const auto picture = messages(3).back();
  // A message is the tag byte followed by the picture, and FF D8 is the JPEG start-of-image
  // marker.
  EXPECT_EQ(picture[1], 0xFF);
  EXPECT_EQ(picture[2], 0xD8);
  EXPECT_TRUE(test::eventually([&] { return stats_->fps.load() > 0 && stats_->shown.load() > 0; }));
  EXPECT_NE(stats_->last_frame.load(), 0u);

  // An empty address makes the receiver connect by name alone, and the runtime sees a null
  // address.
  set_source_slot(*source_, NdiSource{"CAM B", ""});
  EXPECT_TRUE(logged("recv 3: connecting to CAM B (by name)"));
  EXPECT_TRUE(test::eventually([&] { return stand_in_.count_calls("NDIlib_recv_connect \"CAM B\" null") == 1; }));

  // No source means a connect to null; the stats then drop the source name and the last frame.
  set_source_slot(*source_, std::nullopt);
  EXPECT_TRUE(logged("recv 3: disconnected"));
  EXPECT_TRUE(test::eventually([&] { return stats_->source().empty() && stats_->last_frame.load() == 0; }));
  EXPECT_EQ(stand_in_.count_calls("NDIlib_recv_connect null"), 1u);
  // The first frame is logged twice in this run, once after the CAM A connect and once after the
  // CAM B connect.
  EXPECT_EQ(count_logged("recv 3: first frame 1920x1080 fourcc 0x58424752"), 2u) << "once after each connect";

  stop_receiver();
  // Stopping destroys the single receiver and leaves no encoder thread for slot 3.
  EXPECT_EQ(stand_in_.count_calls("NDIlib_recv_destroy"), 1u);
  EXPECT_EQ(threads_named("ndi-encode-3"), 0u);
}

TEST_F(FullHdSource, TheGridLayoutReopensAThumbnailAtFullBandwidth) {
  engine_->page_link()->attach(kPage);
  // The source is set before the start, so the receiver connects as soon as it runs.
  set_source_slot(*source_, NdiSource{"CAM A", "10.0.0.2:5961"});
  start_receiver(0);
  EXPECT_TRUE(logged("recv 0: first frame 1920x1080 fourcc 0x58424752"));
  // Layout 1 turns slot 0 into a full picture. Its receiver is created again as "Tavrin 1" at
  // bandwidth 100 and connects to CAM A a second time.
  set_ndi_layout(*engine_, 1);
  EXPECT_TRUE(logged("recv 0: now a full picture"));
  EXPECT_TRUE(test::eventually([&] {
    return stand_in_.count_calls("NDIlib_recv_create_v3 name=\"Tavrin 1\" color=2 bandwidth=100 fields=0") == 1 &&
           stand_in_.count_calls("NDIlib_recv_connect \"CAM A\" \"10.0.0.2:5961\"") == 2;
  }));
  // Grid pictures are 960 wide: the JPEG's frame header says so.
  const std::size_t before = messages(0).size();
  ASSERT_TRUE(test::eventually([&] { return messages(0).size() >= before + 3; }));
  const auto grid_picture = messages(0).back();
  const std::string bytes(grid_picture.begin(), grid_picture.end());
  // FF C0 is the JPEG baseline start-of-frame marker.
  const auto sof = bytes.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  // After the marker come two length bytes, one precision byte and two height bytes, so the
  // big-endian width sits at offsets 7 and 8.
  EXPECT_EQ((static_cast<unsigned char>(bytes[sof + 7]) << 8) | static_cast<unsigned char>(bytes[sof + 8]), 960);
  // Layout 0 turns slot 0 back into a thumbnail.
  set_ndi_layout(*engine_, 0);
  EXPECT_TRUE(logged("recv 0: now a small picture"));
}

class BurstSource : public Preview {
 protected:
  // This scenario queues frames ten at a time at 1 fps, in a small 64x36 picture.
  BurstSource() : Preview(json{{"video", {{"width", 64}, {"height", 36}, {"fps", 1}, {"burst", 10}}}}) {}
};

TEST_F(BurstSource, TenQueuedFramesGiveOneHandOffAndCountTen) {
  engine_->page_link()->attach(kPage);
  set_source_slot(*source_, NdiSource{"CAM A", "10.0.0.2:5961"});
  start_receiver(8);
  // fps counts every received frame, so a value of 10 means at least one whole burst has arrived.
  ASSERT_TRUE(test::eventually([&] { return stats_->fps.load() >= 10; }));
  // The bursts so far, each ten frames: every one was freed, one a burst sent.
  const std::size_t frames = stand_in_.count_calls("NDIlib_recv_free_video_v2");
  const std::size_t sent = messages(8).size();
  EXPECT_GE(sent, 1u);
  // For example, 20 freed frames allow at most 20/10 + 1 = 3 hand-offs; the extra one covers a
  // burst still arriving.
  EXPECT_LE(sent, frames / 10 + 1) << frames << " frames";
}

// Frames that must never reach the encoder, and a page that stopped beating:
// reception goes on, nothing is copied for the page.
TEST(PreviewWithoutPictures, FramesAreCountedButNeverHandedOff) {
  struct Case {
    const char* what;
    json video;
    bool stale_heartbeat;
  };
  for (const Case& c : std::vector<Case>{
           {"one pixel high", {{"width", 64}, {"height", 1}, {"fps", 50}}, false},
           {"a stride below the row", {{"width", 64}, {"height", 36}, {"stride", 100}, {"fps", 50}}, false},
           {"no data", {{"width", 64}, {"height", 36}, {"noData", true}, {"fps", 50}}, false},
           {"absurd size", {{"width", 100000}, {"height", 100000}, {"fps", 20}}, false},
           {"no heartbeat for 13 s", {{"width", 64}, {"height", 36}, {"fps", 50}}, true},
       }) {
    // Run derives from Preview so this plain TEST can reach the fixture's protected members.
    // TestBody must be overridden because it is pure virtual in ::testing::Test.
    struct Run : Preview {
      // The base instant is a minute back, so a heartbeat 13 s before now still falls after it.
      explicit Run(json video) : Preview(json{{"video", std::move(video)}, {"audio", json::object()}}, system_thread_starter(), 60s) {}
      void TestBody() override {}
      using Preview::engine_, Preview::messages, Preview::sink_, Preview::source_, Preview::start_receiver,
          Preview::stats_, Preview::stop_receiver;
    } run(c.video);
    const auto now = std::chrono::steady_clock::now();
    // Only the last case attaches the page with a heartbeat 13 s old; the others attach it with a
    // current one.
    run.engine_->page_link()->attach(kPage, c.stale_heartbeat ? now - 13s : now);
    set_source_slot(*run.source_, NdiSource{"CAM A", "10.0.0.2:5961"});
    run.start_receiver(2);
    EXPECT_TRUE(test::eventually([&] { return run.stats_->fps.load() > 0; })) << c.what;
    const std::uint64_t first = run.stats_->last_frame.load();
    // A changing last_frame shows that frames keep arriving after the first, even though none is
    // handed off.
    EXPECT_TRUE(test::eventually([&] { return run.stats_->last_frame.load() != first; })) << c.what;
    run.stop_receiver();
    // Checking after the stop means no late picture can still arrive.
    EXPECT_TRUE(run.messages(2).empty()) << c.what;
    if (c.stale_heartbeat) {
      // This scenario also carries audio, yet a stale heartbeat keeps every message from the page,
      // not only pictures.
      EXPECT_TRUE(run.sink_->messages().empty()) << "no level messages either";
    }
  }
}

TEST_F(Preview, StartOpensNineReceiversOnceAndStopJoinsEveryThread) {
  // Slot 4 becomes the selected slot, and the set attaches to kPage.
  ASSERT_TRUE(start_ndi_preview(engine_, 4, kPage));
  EXPECT_EQ(engine_->selected_slot(), 4);
  EXPECT_TRUE(logged("start: opening nine receivers"));
  // Nine receivers: eight cameras plus the main picture.
  ASSERT_TRUE(test::eventually([&] { return stand_in_.count_calls("NDIlib_recv_create_v3") == 9; }));
  for (int camera = 1; camera <= 8; ++camera)
    EXPECT_EQ(stand_in_.count_calls("NDIlib_recv_create_v3 name=\"Tavrin " + std::to_string(camera) +
                                    "\" color=2 bandwidth=0 fields=0"),
              1u);
  EXPECT_EQ(stand_in_.count_calls("NDIlib_recv_create_v3 name=\"Tavrin main\" color=2 bandwidth=100 fields=0"), 1u);
  // A new thread carries its starter's name until it names itself, so an
  // encoder just started by its receiver counts as "ndi-recv-" for a moment.
  // Once every encoder shows its own name, the receivers have nothing more
  // to start.
  const auto every_encoder_named = [] {
    for (int slot = 0; slot <= 8; ++slot)
      if (threads_named_exactly("ndi-encode-" + std::to_string(slot)) == 0) return false;
    return true;
  };
  ASSERT_TRUE(test::eventually(every_encoder_named));
  // Once every encoder has its own name, the nine threads still named "ndi-recv-" are the
  // receivers themselves.
  EXPECT_EQ(threads_named("ndi-recv-"), 9u);
  EXPECT_TRUE(page_link_is_ready(*engine_->page_link()));

  // A second start while running only attaches the new channel and changes the selection; no
  // thread is added.
  ASSERT_TRUE(start_ndi_preview(engine_, 1, core::PageChannelId{8}));
  EXPECT_TRUE(logged("start: already running, new channel attached"));
  EXPECT_EQ(engine_->selected_slot(), 1);
  EXPECT_EQ(threads_named("ndi-recv-"), 9u);

  // Stopping destroys all nine receivers, joins every receiver and encoder thread, and leaves the
  // page link not ready.
  stop_ndi_preview(*engine_);
  EXPECT_TRUE(logged("stop"));
  EXPECT_EQ(stand_in_.count_calls("NDIlib_recv_destroy"), 9u);
  EXPECT_EQ(threads_named("ndi-recv-"), 0u);
  EXPECT_EQ(threads_named("ndi-encode-"), 0u);
  EXPECT_FALSE(page_link_is_ready(*engine_->page_link()));

  // A second set starts afresh.
  ASSERT_TRUE(start_ndi_preview(engine_, 0, kPage));
  // The log's line count shows whether the second start opened a new set.
  EXPECT_EQ(count_logged("start: opening nine receivers"), 2u);
}

TEST_F(Preview, WithoutTheRuntimeNothingIsAttached) {
  // The engine is rebuilt to search only the empty temporary directory, so the runtime is not
  // found. With no start_thread given, the option keeps its default.
  engine_ = std::make_shared<NdiEngine>(shell_, std::chrono::steady_clock::now(),
                                        NdiEngineOptions{.runtime_search = {.program_folder = dir_.path()},
                                                         .log = &log_,
                                                         .page_channels = sink_});
  auto started = start_ndi_preview(engine_, 0, kPage);
  ASSERT_FALSE(started);
  EXPECT_TRUE(started.error().starts_with("The NDI runtime was not found")) << started.error();
  // The same error text is logged with a "start: " prefix.
  EXPECT_TRUE(logged("start: " + started.error()));
  EXPECT_FALSE(page_link_is_ready(*engine_->page_link()));
  EXPECT_EQ(threads_named("ndi-recv-"), 0u);
}

// Refuses to start the threads named `refused` (once each when `once`).
ThreadStarter refusing(std::string refused, bool once) {
  // The counter is held by a shared_ptr, so every copy of the returned starter shares it. With
  // `once`, only the call whose fetch_add returns 0 is refused.
  auto refusals = std::make_shared<std::atomic<int>>(0);
  return [=](const std::string& name, std::function<void()> body) -> core::Result<platform::NamedThread> {
    if (name == refused && (!once || refusals->fetch_add(1) == 0)) return core::fail("Resource temporarily unavailable");
    return platform::spawn_thread(name, 0, std::move(body));
  };
}

class RefusedThirdReceiver : public Preview {
 protected:
  // Every attempt to start "ndi-recv-2" is refused; it is the third receiver, after slots 0 and 1.
  RefusedThirdReceiver() : Preview(json::object(), refusing("ndi-recv-2", false)) {}
};

TEST_F(RefusedThirdReceiver, LeavesNoReceiverRunning) {
  auto started = start_ndi_preview(engine_, 0, kPage);
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), "Resource temporarily unavailable");
  EXPECT_EQ(threads_named("ndi-recv-"), 0u);
  EXPECT_EQ(threads_named("ndi-encode-"), 0u);
  // Each receiver that was created, including those of slots already started, is destroyed again.
  EXPECT_EQ(stand_in_.count_calls("NDIlib_recv_destroy"), stand_in_.count_calls("NDIlib_recv_create_v3"));
  // Nothing was kept: the next start makes a set of its own.
  stop_ndi_preview(*engine_);
  // The stop after the failed start opens nothing, so "opening nine receivers" is still logged
  // just once.
  EXPECT_EQ(count_logged("start: opening nine receivers"), 1u);
}

class RefusedFinder : public Preview {
 protected:
  // Only the first attempt to start "ndi-find" is refused.
  RefusedFinder() : Preview(json::object(), refusing("ndi-find", true)) {}
};

TEST_F(RefusedFinder, TheNextCallStartsIt) {
  auto first = ensure_finder_and_list_sources(*engine_);
  ASSERT_FALSE(first);
  EXPECT_EQ(first.error(), "Resource temporarily unavailable");
  // The refused start leaves nothing behind that blocks a second attempt.
  EXPECT_TRUE(ensure_finder_and_list_sources(*engine_));
  EXPECT_TRUE(logged("finder: running"));
}

}  // namespace
}  // namespace tavrin::ndi

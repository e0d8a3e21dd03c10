/*
 * Loads the NDI runtime through NdiEngine and RuntimeCache, with search places set per test
 * through RuntimeSearch and the environment. It checks the error texts and log lines for missing
 * or broken libraries, the order in which places are tried, the depth searched in a vendor folder,
 * and that repeated and concurrent loads initialise the runtime only once. The last test opens a
 * receiver on a loaded runtime and checks the frames and calls the NdiStandIn scenario produces.
 */
#include "ndi/ndi_engine.hpp"
#include "ndi/ndi_log.hpp"

#include "support/ndi_stand_in.hpp"
#include "support/recording_shell.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace tavrin::ndi {
namespace {

namespace fs = std::filesystem;
using test::ndi_stand_in_folder;

// An engine whose runtime search starts from chosen folders and which logs to
// a file of its own.
class RuntimeLoad : public ::testing::Test {
 protected:
  // dir_ is declared before log_, so the temporary folder exists when the log is pointed into it.
  RuntimeLoad() { log_.set_path(dir_.path() / "ndi.log"); }

  // Each engine gets a fresh RecordingShell and only the given search; every other option keeps
  // its default.
  std::shared_ptr<NdiEngine> engine(RuntimeSearch search = {}) {
    return std::make_shared<NdiEngine>(std::make_shared<test::RecordingShell>(), std::chrono::steady_clock::now(),
                                       NdiEngineOptions{.runtime_search = std::move(search), .log = &log_});
  }
  std::string log_text() const { return test::read_text_file(dir_.path() / "ndi.log"); }
  // On an unexpected success this returns an empty string, so the caller's comparison fails as
  // well.
  std::string error_of(NdiEngine& engine) {
    auto loaded = load_ndi_runtime(engine);
    EXPECT_FALSE(loaded);
    return loaded ? std::string() : loaded.error();
  }

  test::TempDir dir_;
  test::NdiStandIn stand_in_;
  NdiLog log_;
};

TEST_F(RuntimeLoad, NotFoundNamesThePlacesAndAnInstallLaterIsFoundWithoutARestart) {
  const fs::path empty = dir_.path() / "empty";
  auto ndi = engine({.program_folder = empty});
  // The log loop below shows four places: the program folder's .so.6 and .so.5, then the bare
  // names .so.6 and .so.5. The error message names only the first.
  const std::string first = (empty / "libndi.so.6").string();
  EXPECT_EQ(error_of(*ndi), "The NDI runtime was not found (not in any of the 4 places looked, including " + first +
                                "). Install NDI Tools from https://ndi.video/tools/, then reopen the NDI layout.");
  const std::string log = log_text();
  for (const auto& place : {first, (empty / "libndi.so.5").string(), std::string("libndi.so.6"), std::string("libndi.so.5")})
    EXPECT_NE(log.find("] NDI runtime: no good at " + place + "\n"), std::string::npos) << place;
  EXPECT_NE(log.find("] NDI runtime not found: not in any of the 4 places looked, including " + first + "\n"),
            std::string::npos);

  // The same engine, not a new one, finds the runtime once the variable is set, so the failed
  // search was not kept.
  test::ScopedEnv v6("NDI_RUNTIME_DIR_V6", ndi_stand_in_folder("v6").string());
  auto loaded = load_ndi_runtime(*ndi);
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_NE(log_text().find("] NDI runtime loaded from " + (ndi_stand_in_folder("v6") / "libndi.so.6").string() + "\n"),
            std::string::npos);
  // A second load returns the same runtime and does not initialise again.
  EXPECT_EQ(load_ndi_runtime(*ndi).value(), *loaded);
  EXPECT_EQ(stand_in_.count_calls("NDIlib_initialize"), 1u);
}

TEST_F(RuntimeLoad, ThePlacesAreTriedInOrder) {
  // The variant that refuses to initialise shows which place won.
  const std::string no_cpu = "NDI cannot run on this computer (its CPU is not supported).";
  // Each case gives the program folder, the V6, V5 and redist variables, and whether the load
  // succeeds. The no-cpu library refuses to initialise, so the outcome shows which place was taken
  // first. For example, V6 good with V5 bad loads, so V6 is tried before V5, and a bad program
  // folder fails even with every variable good.
  struct Case {
    std::optional<std::string> program, v6, v5, redist;
    bool loads;
  };
  const std::string good = ndi_stand_in_folder("v6").string();
  const std::string bad = ndi_stand_in_folder("no-cpu").string();
  const Case cases[] = {
      {bad, good, good, good, false},
      {std::nullopt, good, bad, bad, true},
      {std::nullopt, bad, good, good, false},
      {std::nullopt, std::nullopt, good, bad, true},
      {std::nullopt, std::nullopt, bad, good, false},
      {std::nullopt, std::nullopt, std::nullopt, good, true},
  };
  for (const auto& c : cases) {
    test::ScopedEnv v6("NDI_RUNTIME_DIR_V6", c.v6);
    test::ScopedEnv v5("NDI_RUNTIME_DIR_V5", c.v5);
    test::ScopedEnv redist("NDILIB_REDIST_FOLDER", c.redist);
    auto ndi = engine({.program_folder = c.program ? std::optional<fs::path>(*c.program) : std::nullopt});
    auto loaded = load_ndi_runtime(*ndi);
    EXPECT_EQ(bool(loaded), c.loads) << (loaded ? "loaded" : loaded.error());
    if (!loaded) {
      EXPECT_EQ(loaded.error(), no_cpu);
    }
  }
}

// A library two folders below the vendor folder, in a/b, is found.
TEST_F(RuntimeLoad, AVendorFolderIsSearchedTwoLevelsDown) {
  const fs::path vendor = dir_.path() / "vendor";
  fs::create_directories(vendor / "a" / "b");
  fs::copy_file(ndi_stand_in_folder("v6") / "libndi.so.6", vendor / "a" / "b" / "libndi.so.6");
  auto ndi = engine({.vendor_folders = {vendor}});
  EXPECT_TRUE(load_ndi_runtime(*ndi));
}

TEST_F(RuntimeLoad, BrokenRuntimesAreRefusedWithTheirReasonAndNothingIsKept) {
  const fs::path broken = dir_.path() / "broken";
  fs::create_directories(broken);
  // A text file in place of the library is found but fails to load.
  test::write_text_file(broken / "libndi.so.6", "not a library");
  auto ndi = engine({.program_folder = broken});
  const std::string found = error_of(*ndi);
  const std::string prefix =
      "The NDI runtime was not found (found but would not load — " + (broken / "libndi.so.6").string() + ": ";
  const std::string suffix = "). Install NDI Tools from https://ndi.video/tools/, then reopen the NDI layout.";
  ASSERT_TRUE(found.starts_with(prefix) && found.ends_with(suffix)) << found;
  // The loader's reason follows, without the path again.
  const std::string reason = found.substr(prefix.size(), found.size() - prefix.size() - suffix.size());
  EXPECT_FALSE(reason.empty());
  EXPECT_EQ(reason.find("libndi"), std::string::npos) << reason;

  auto no_cpu = engine({.program_folder = ndi_stand_in_folder("no-cpu")});
  // The same error twice and two initialise calls show that a refused initialisation is not kept,
  // so each load tries again.
  EXPECT_EQ(error_of(*no_cpu), "NDI cannot run on this computer (its CPU is not supported).");
  EXPECT_EQ(error_of(*no_cpu), "NDI cannot run on this computer (its CPU is not supported).");
  EXPECT_EQ(stand_in_.count_calls("NDIlib_initialize"), 2u);

  auto no_connect = engine({.program_folder = ndi_stand_in_folder("no-connect")});
  const std::string missing = error_of(*no_connect);
  EXPECT_TRUE(missing.starts_with("the NDI runtime has no NDIlib_recv_connect: ")) << missing;
  // The prefix puts the symbol name at offsets 23 to 41. Searching from 40 skips it, so a second
  // mention must come from the loader's reason.
  EXPECT_NE(missing.find("NDIlib_recv_connect", 40), std::string::npos) << missing;
}

TEST_F(RuntimeLoad, ConcurrentLoadsInitialiseTheRuntimeOnce) {
  test::ScopedEnv v6("NDI_RUNTIME_DIR_V6", ndi_stand_in_folder("v6").string());
  auto ndi = engine();
  // Four jthreads load at once and are joined when the block ends. Each writes only its own
  // element, and the vector is never resized.
  std::vector<std::shared_ptr<const NdiRuntime>> loaded(4);
  {
    std::vector<std::jthread> threads;
    for (auto& out : loaded) threads.emplace_back([&] { out = load_ndi_runtime(*ndi).value_or(nullptr); });
  }
  for (const auto& runtime : loaded) {
    ASSERT_NE(runtime, nullptr);
    EXPECT_EQ(runtime, loaded.front());
  }
  EXPECT_EQ(stand_in_.count_calls("NDIlib_initialize"), 1u);
}

TEST(StandInReceiver, DeliversTheScenariosVideoAndAudioOnceConnected) {
  // The scenario has 8x2 BGRA video whose pixels are built from 1, 2, 3, 4, and two-channel audio
  // of 480 samples at level 0.25.
  test::NdiStandIn stand_in(nlohmann::json{{"video", {{"width", 8}, {"height", 2}, {"fourcc", "BGRA"}, {"fps", 100}, {"rgba", {1, 2, 3, 4}}}},
                             {"audio", {{"sampleRate", 48000}, {"channels", 2}, {"samples", 480}, {"level", 0.25}}}});
  RuntimeCache cache({.program_folder = ndi_stand_in_folder("v6")}, shared_ndi_log());
  auto runtime = cache.load().value();
  const lib::RecvCreateV3 settings{.source_to_connect_to = {nullptr, nullptr},
                                   .color_format = lib::ColorFormat::RgbxRgba,
                                   .bandwidth = lib::Bandwidth::Lowest,
                                   .allow_video_fields = false,
                                   .recv_name = "Tavrin 1"};
  lib::RecvInstance receiver = runtime->recv_create_v3(&settings);
  ASSERT_NE(receiver, nullptr);
  lib::VideoFrameV2 video{};
  lib::AudioFrameV3 audio{};
  // Before recv_connect, a capture with a 10ms timeout gives no frame.
  EXPECT_EQ(runtime->recv_capture_v3(receiver, &video, &audio, nullptr, 10), lib::FrameType::None);
  const lib::Source source{"cam B", nullptr};
  runtime->recv_connect(receiver, &source);
  bool saw_video = false;
  bool saw_audio = false;
  while (!saw_video || !saw_audio) {
    switch (runtime->recv_capture_v3(receiver, &video, &audio, nullptr, 100)) {
      case lib::FrameType::Video:
        // The stride is 32, which is 8 pixels of 4 bytes. data[2] is the third byte of the first
        // pixel, which the scenario sets to 3.
        EXPECT_EQ(std::tuple(video.xres, video.yres, video.fourcc, video.line_stride_in_bytes, video.data[2]),
                  std::tuple(8, 2, lib::kFourccBgra, 32, std::uint8_t{3}));
        runtime->recv_free_video_v2(receiver, &video);
        saw_video = true;
        break;
      case lib::FrameType::Audio:
        EXPECT_EQ(std::tuple(audio.sample_rate, audio.no_channels, audio.no_samples, audio.fourcc),
                  std::tuple(48000, 2, 480, lib::kFourccFltp));
        // Skips one channel stride to reach the second planar float channel, then reads its last
        // sample, index 479 of 480.
        EXPECT_EQ(reinterpret_cast<const float*>(audio.data + audio.channel_stride_in_bytes)[479], 0.25f);
        runtime->recv_free_audio_v3(receiver, &audio);
        saw_audio = true;
        break;
      default:
        FAIL() << "no frame";
    }
  }
  runtime->recv_destroy(receiver);
  EXPECT_EQ(stand_in.calls().back(), "NDIlib_recv_destroy");
  // The recorded create call shows the settings that were passed, including the receiver name.
  EXPECT_EQ(stand_in.count_calls(R"(NDIlib_recv_create_v3 name="Tavrin 1" color=2 bandwidth=0 fields=0)"), 1u);
  EXPECT_EQ(stand_in.count_calls(R"(NDIlib_recv_connect "cam B" null)"), 1u);
}

}  // namespace
}  // namespace tavrin::ndi

/*
 * Checks the rule that moves a running recording to its other folder when space runs low. The move
 * happens only when the active folder has under 2,000,000,000 free bytes and the other folder is
 * set, answers the query and has at least that much.
 */
#include "ndi/record/recording_watch.hpp"

#include "ndi/ndi_recorder.hpp"
#include "support/recording_shell.hpp"

#include <gtest/gtest.h>

#include <map>

namespace tavrin::ndi {
namespace {

namespace fs = std::filesystem;

TEST(RecordingWatch, MovesToTheOtherFolderOnlyWhenTheActiveOneIsNearlyFullAndTheOtherIsNot) {
  struct Case {
    std::optional<std::uint64_t> free_a, free_b;  // none: the query fails
    bool has_b;
    std::uint8_t active;
    bool moves;
  };
  const std::vector<Case> cases = {
      {1'999'999'999, 2'000'000'000, true, 0, true},
      {1'500'000'000, 1'999'999'999, true, 0, false},
      {2'000'000'000, 9'000'000'000, true, 0, false},  // exactly the threshold is not nearly full
      {1'000, std::nullopt, true, 0, false},
      {1'000, 9'000'000'000, false, 0, false},
      {9'000'000'000, 1'000, true, 1, true},  // back from B to A
  };
  auto shell = std::make_shared<test::RecordingShell>();
  auto engine = std::make_shared<NdiEngine>(shell, std::chrono::steady_clock::now());
  for (const auto& c : cases) {
    std::map<fs::path, std::uint64_t> free;
    if (c.free_a) free["/a"] = *c.free_a;
    if (c.free_b) free["/b"] = *c.free_b;
    // Reports free space from the case's map; a folder without an entry fails.
    RecorderOptions options{.free_space = [&](const fs::path& folder) -> core::Result<std::uint64_t> {
      if (!free.contains(folder)) return core::fail("No such file or directory");
      return free[folder];
    }};
    NdiRecorder recorder(shell, std::nullopt, engine, [] {}, RecordingConfig{}, std::nullopt, std::move(options));
    RecordingRun run;
    run.folder_a = "/a";
    if (c.has_b) run.folder_b = "/b";
    run.active_folder = c.active;
    // In the fourth case B cannot be measured, which blocks the move just as a missing B does.
    EXPECT_EQ(switch_folder_if_nearly_full(recorder, run), c.moves) << c.free_a.value_or(0);
    // A move flips active_folder between 0 and 1 and raises folder_generation by one.
    EXPECT_EQ(run.active_folder.load(), c.moves ? 1 - c.active : c.active);
    EXPECT_EQ(run.folder_generation.load(), c.moves ? 1u : 0u);
  }
}

}  // namespace
}  // namespace tavrin::ndi

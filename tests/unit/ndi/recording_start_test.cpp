/*
 * Checks three steps taken before a recording starts: turning camera names into file labels,
 * checking that a chosen folder exists and can be written, and finding the ndi-record program
 * among its install folders. Each test builds its input in a temporary folder and compares the
 * exact results or error texts.
 */
#include "ndi/record/recording_start.hpp"

#include "support/test_support.hpp"
#include "support/text_files.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tavrin::ndi {
namespace {

namespace fs = std::filesystem;

// Blank names fall back to "Camera N". Names that collide without regard to case all get their
// number in brackets. Separators and control characters each become one '-', and outer spaces are
// trimmed. The last case shows a fallback colliding with a camera really named "Camera 2".
TEST(RecordingStart, CameraFileLabels) {
  struct Case {
    std::vector<std::pair<std::uint32_t, std::string>> cameras;
    std::vector<std::string> labels;
  };
  const std::vector<Case> cases = {
      {{{1, "Wide"}, {2, " \t"}, {3, "wide"}}, {"Wide (1)", "Camera 2", "wide (3)"}},
      {{{4, "Cam 4: Left/Right"}, {5, "a\\b\x01\xC2\x85z"}, {6, " Tele "}}, {"Cam 4- Left-Right", "a-b--z", "Tele"}},
      // Full lower-casing, every member of a group marked, unique ones kept.
      {{{1, "ÉCRAN"}, {2, "écran"}, {3, "Écran"}, {8, "Other"}}, {"ÉCRAN (1)", "écran (2)", "Écran (3)", "Other"}},
      {{{2, ""}, {7, "Camera 2"}}, {"Camera 2 (2)", "Camera 2 (7)"}},
  };
  for (const auto& c : cases) EXPECT_EQ(camera_file_labels(c.cameras), c.labels) << c.labels.front();
}

TEST(RecordingStart, FolderChecks) {
  test::TempDir dir;
  const std::string folder = dir.path().string();
  auto checked = check_recording_folder("A", folder);
  ASSERT_TRUE(checked) << checked.error();
  EXPECT_EQ(*checked, dir.path());
  // The write probe must be removed after a successful check.
  EXPECT_FALSE(fs::exists(dir.path() / ".tavrin-write-test"));

  const std::string missing = (dir.path() / "nope").string();
  EXPECT_EQ(check_recording_folder("B", missing).error(),
            "Folder B (" + missing + ") is not there. Choose it again in Recording Settings.");
  // A plain file where a folder is expected is reported as missing, with the same text.
  test::write_text_file(dir.path() / "file", "x");
  EXPECT_EQ(check_recording_folder("A", (dir.path() / "file").string()).error(),
            "Folder A (" + (dir.path() / "file").string() + ") is not there. Choose it again in Recording Settings.");

  // A link planted under the probe's name is not followed: its target stays.
  test::write_text_file(dir.path() / "precious", "keep me");
  fs::create_symlink(dir.path() / "precious", dir.path() / ".tavrin-write-test");
  EXPECT_EQ(check_recording_folder("A", folder).error(),
            "Folder A (" + folder + ") cannot be written to: Too many levels of symbolic links");
  EXPECT_EQ(test::read_text_file(dir.path() / "precious"), "keep me");
}

TEST(RecordingStart, FindsTheProgramInItsOrder) {
  test::TempDir dir;
  const fs::path own = dir.path() / "bin";
  const fs::path vendor = dir.path() / "vendor" / "ndi";
  fs::create_directories(own);
  fs::create_directories(vendor);
  const RecorderProgramSearch search{own, vendor};
  EXPECT_EQ(find_recorder_program(search).error(), "NDI's recording program (ndi-record) was not found. Reinstall Tavrin.");
  fs::create_directories(own / "ndi-record");  // a folder does not count
  test::write_text_file(vendor / "ndi-record", "");
  // The folder named ndi-record under own is passed over, so the vendor copy is found.
  EXPECT_EQ(find_recorder_program(search), vendor / "ndi-record");
  fs::create_directories(dir.path() / "Helpers");
  test::write_text_file(dir.path() / "Helpers" / "ndi-record", "");
  // A Helpers folder beside own wins over the vendor folder, and the expected path keeps the
  // unnormalized "../" form.
  EXPECT_EQ(find_recorder_program(search), own / "../Helpers" / "ndi-record");
  EXPECT_EQ(find_recorder_program({std::nullopt, vendor}), vendor / "ndi-record");
}

}  // namespace
}  // namespace tavrin::ndi

/*
 * Checks the NDI log. ndi_log_line stamps a message with the seconds modulo 100000 in five digits.
 * NdiLog appends such lines to a file once it has a path. Lines sent before a path are dropped,
 * and a file that cannot be opened is passed over without output.
 */
#include "ndi/ndi_log.hpp"

#include "support/test_support.hpp"
#include "support/text_files.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>

namespace tavrin::ndi {
namespace {

namespace fs = std::filesystem;


TEST(NdiLogLine, StampIsSecondsModulo100000InFiveDigits) {
  const std::pair<long long, const char*> cases[] = {
      {42, "[00042] x\n"},        {1700000042, "[00042] x\n"}, {99999, "[99999] x\n"},
      {100000, "[00000] x\n"},    {0, "[00000] x\n"},          {-5, "[00000] x\n"},
  };
  // 1700000042 mod 100000 is 42; 100000 wraps to 0, and negatives show as 0.
  for (const auto& [seconds, line] : cases) EXPECT_EQ(ndi_log_line(seconds, "x"), line) << seconds;
  // Newlines inside the message are kept; only one stamp and one final newline are added.
  EXPECT_EQ(ndi_log_line(7, "a\nb"), "[00007] a\nb\n");
}

TEST(NdiLog, DropsLinesUntilItHasAPathThenAppends) {
  test::TempDir dir;
  const fs::path file = dir.path() / "ndi.log";
  std::ofstream(file) << "earlier run\n";
  NdiLog log;
  log.append("lost");
  log.set_path(file);
  // The second path is ignored: lines still go to the first file, and other.log is never created.
  log.set_path(dir.path() / "other.log");
  log.append("page: status: ok");
  log.append("two\nlines");
  std::string text = test::read_text_file(file);
  // Each appended line starts with a five-digit stamp.
  for (std::size_t at = text.find('['); at != std::string::npos; at = text.find('[', at + 1)) {
    // A stamp takes eight characters from at: the opening bracket, five digits, the closing
    // bracket and a space.
    ASSERT_LE(at + 8, text.size());
    EXPECT_TRUE(std::all_of(text.begin() + at + 1, text.begin() + at + 6, ::isdigit)) << text;
    text.replace(at + 1, 5, "SSSSS");
  }
  EXPECT_EQ(text, "earlier run\n[SSSSS] page: status: ok\n[SSSSS] two\nlines\n");
  EXPECT_FALSE(fs::exists(dir.path() / "other.log"));
}

TEST(NdiLog, AFileThatCannotBeOpenedIsSilent) {
  test::TempDir dir;
  NdiLog log;
  log.set_path(dir.path() / "missing-folder" / "ndi.log");
  log.append("nothing");
  // The missing folder is not created, and append does not throw.
  EXPECT_FALSE(fs::exists(dir.path() / "missing-folder"));
}

}  // namespace
}  // namespace tavrin::ndi

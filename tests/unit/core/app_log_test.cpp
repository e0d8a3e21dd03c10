/*
 * Checks AppLog. Each line holds the time, the level and the text, separated by spaces and ended
 * by a newline. Nothing reaches a file until set_path names one. Once the file would pass its size
 * bound, it is renamed to ".1" and a new file is started, so only one older file is kept.
 */
#include "core/app_log.hpp"

#include "support/test_support.hpp"
#include "support/text_files.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavrin::core {
namespace {

using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;

TEST(AppLog, LineHasTheTimeTheLevelAndTheText) {
  EXPECT_EQ(app_log_line("2025-03-01T18:04:09Z", LogLevel::warning, "desk.json could not be read"),
            "2025-03-01T18:04:09Z warning desk.json could not be read\n");
  // Empty text still gets the separating space and the newline.
  EXPECT_EQ(app_log_line("2025-03-01T18:04:09Z", LogLevel::error, ""), "2025-03-01T18:04:09Z error \n");
}

TEST(AppLog, WritesTheFileOnceItIsSet) {
  test::TempDir dir;
  AppLog log;
  log.write(LogLevel::info, "before the path");  // standard error only
  log.set_path(dir.path() / "tavrin.log");
  log.write(LogLevel::error, "task failed: boom");
  const std::string text = test::read_text_file(dir.path() / "tavrin.log");
  // Only the line written after set_path is in the file, and it is written with a UTC timestamp of
  // that shape.
  EXPECT_THAT(text, ContainsRegex("^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z error task failed: boom\n$"));
}

TEST(AppLog, StartsANewFileAtTheBoundKeepingOneOlderFile) {
  test::TempDir dir;
  const auto path = dir.path() / "tavrin.log";
  AppLog log;
  // A bound of 100 bytes; every line below is over 80 characters plus its time and level.
  log.set_path(path, 100);
  const std::string long_text(80, 'x');
  for (const char* text : {"first", "second", "third"}) log.write(LogLevel::info, long_text + text);
  // Each line passes the bound alone: every write after the first rotates.
  EXPECT_THAT(test::read_text_file(path), HasSubstr("third"));
  // The second line went to ".1" when the third rotated in, and the first line is gone.
  EXPECT_THAT(test::read_text_file(path), Not(HasSubstr("second")));
  auto older = path;
  older += ".1";
  EXPECT_THAT(test::read_text_file(older), HasSubstr("second"));
  // Rotation keeps one older file and never creates ".2".
  EXPECT_FALSE(std::filesystem::exists(path.string() + ".2"));
}

}  // namespace
}  // namespace tavrin::core

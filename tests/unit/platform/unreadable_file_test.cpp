#include "platform/unreadable_file.hpp"

#include "support/test_support.hpp"
#include "support/text_files.hpp"

#include <gtest/gtest.h>

namespace tavrin::platform {
namespace {

namespace fs = std::filesystem;

TEST(KeepUnreadableFile, EachFileKeptTakesTheNextFreeNameAndEarlierCopiesStay) {
  test::TempDir dir;
  const auto path = dir.path() / "desk.json";
  // A name already taken, by anything, is passed over.
  fs::create_directories(dir.path() / "desk.json.unreadable.1" / "in the way");
  for (const char* text : {"first", "second", "third"}) {
    test::write_text_file(path, text);
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(keep_unreadable_file(path, "bad"));
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(fs::exists(path));
  }
  EXPECT_EQ(test::read_text_file(dir.path() / "desk.json.unreadable"), "first");
  EXPECT_EQ(test::read_text_file(dir.path() / "desk.json.unreadable.2"), "second");
  EXPECT_EQ(test::read_text_file(dir.path() / "desk.json.unreadable.3"), "third");
  EXPECT_TRUE(fs::exists(dir.path() / "desk.json.unreadable.1" / "in the way"));

  // A file that is gone already is fine, and takes no name.
  EXPECT_TRUE(keep_unreadable_file(path, "bad"));
  EXPECT_FALSE(fs::exists(dir.path() / "desk.json.unreadable.4"));
}

}  // namespace
}  // namespace tavrin::platform

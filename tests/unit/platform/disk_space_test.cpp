/*
 * Checks free_bytes_available on a fresh temporary folder, where the count must be positive and no
 * larger than the filesystem's capacity. It also checks a missing path, which must fail with some
 * error text.
 */
#include <gtest/gtest.h>

#include "platform/disk_space.hpp"
#include "support/test_support.hpp"

namespace {

TEST(DiskSpace, ReportsFreeBytesOfAnExistingFolder) {
  tavrin::test::TempDir dir;
  auto free = tavrin::platform::free_bytes_available(dir.path());
  ASSERT_TRUE(free.has_value()) << free.error();
  EXPECT_GT(*free, 0u);
  EXPECT_LE(*free, std::filesystem::space(dir.path()).capacity);
}

TEST(DiskSpace, MissingFolderFails) {
  tavrin::test::TempDir dir;
  auto free = tavrin::platform::free_bytes_available(dir.path() / "gone");
  ASSERT_FALSE(free.has_value());
  EXPECT_FALSE(free.error().empty());
}

}  // namespace

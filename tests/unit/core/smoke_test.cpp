/*
 * Checks that TempDir makes a real directory and removes it when it goes out of scope.
 */
#include <gtest/gtest.h>
#include "support/test_support.hpp"

TEST(Smoke, TempDirIsCreatedAndRemoved) {
  std::filesystem::path kept;
  {
    tavrin::test::TempDir dir;
    kept = dir.path();
    EXPECT_TRUE(std::filesystem::is_directory(kept));
  }
  EXPECT_FALSE(std::filesystem::exists(kept));
}

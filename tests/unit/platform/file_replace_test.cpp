/*
 * Tests replace_file, which writes new content through a temporary path and leaves it at the
 * target with a given mode. Also tests create_folders, which makes each missing folder of a path
 * with a given mode. The failure cases check that the target keeps its old content in three
 * situations: the temporary file cannot be created, the file-size limit is hit mid-write, or the
 * process is killed mid-write.
 */
#include "platform/file_replace.hpp"

#include "support/test_support.hpp"
#include "support/text_files.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavrin::platform {
namespace {

namespace fs = std::filesystem;
constexpr auto kOwnerReadWrite = fs::perms::owner_read | fs::perms::owner_write;

// Returns the permission bits, including setuid, setgid and sticky, so they can be compared with
// octal modes such as 0600.
mode_t mode_of(const fs::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

TEST(ReplaceFile, WritesTheContentWithItsModeAndLeavesNoTemporaryFile) {
  test::TempDir dir;
  const auto target = dir.path() / "file.json";
  const auto temporary = dir.path() / "file.json.saving";
  test::write_text_file(target, "old");
  ASSERT_TRUE(replace_file(target, temporary, "new content", kOwnerReadWrite));
  EXPECT_EQ(test::read_text_file(target), "new content");
  EXPECT_EQ(mode_of(target), 0600u);
  EXPECT_FALSE(fs::exists(temporary));
}

TEST(ReplaceFile, AFailedWriteLeavesTheTargetAsItWas) {
  test::TempDir dir;
  const auto target = dir.path() / "file.json";
  test::write_text_file(target, "old");
  // The temporary file cannot be made: a folder stands in its place.
  fs::create_directory(dir.path() / "blocked");
  // A folder occupies the temporary name, so opening it for writing fails with the directory
  // error's text before the target is touched.
  auto result = replace_file(target, dir.path() / "blocked", "new", kOwnerReadWrite);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Is a directory");
  EXPECT_EQ(test::read_text_file(target), "old");
}

// The disk fills up part-way through the write; then the process is killed
// part-way through the write. Either way the target keeps its old content.
TEST(ReplaceFile, AWriteCutOffPartWayLeavesTheTargetAsItWas) {
  for (const bool killed : {false, true}) {
    test::TempDir dir;
    const auto target = dir.path() / "file.json";
    const auto temporary = dir.path() / "file.json.saving";
    test::write_text_file(target, "old");
    // The limits are set in a forked child so that they never apply to the test process itself.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // SIGXFSZ's default action would write a core file, and a zero core limit stops that.
      const rlimit no_core{0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);
      // A 4096-byte size limit lets the 100000-byte write start but cuts it off part-way.
      const rlimit small{4096, 4096};
      ::setrlimit(RLIMIT_FSIZE, &small);
      if (!killed) ::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
      const auto result = replace_file(target, temporary, std::string(100000, 'x'), kOwnerReadWrite);
      ::_exit(result ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (killed) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
      // On the error path replace_file also removes its partial temporary file.
      EXPECT_FALSE(fs::exists(temporary));
    }
    EXPECT_EQ(test::read_text_file(target), "old");
  }
}

TEST(CreateFolders, MakesMissingFoldersWithTheirModeAndKeepsExistingOnes) {
  test::TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  const auto folder = dir.path() / "a" / "b";
  ASSERT_TRUE(create_folders(folder, fs::perms::owner_all));
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(mode_of(dir.path() / "a"), 0700u);
  EXPECT_EQ(mode_of(folder), 0700u);
  EXPECT_EQ(mode_of(dir.path()), 0755u);
  // Calling it again on a path that already exists still succeeds.
  EXPECT_TRUE(create_folders(folder, fs::perms::owner_all));

  test::write_text_file(dir.path() / "file", "x");
  // A regular file in the middle of the path makes creation fail.
  EXPECT_FALSE(create_folders(dir.path() / "file" / "c", fs::perms::owner_all));
}

}  // namespace
}  // namespace tavrin::platform

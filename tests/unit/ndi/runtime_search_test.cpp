/*
 * Checks where the NDI runtime library is looked for. It covers the files found inside one folder,
 * and the ordered list of paths tried, built from the program's folder, environment variables,
 * vendor folders and bare library names.
 */
#include "ndi/runtime_search.hpp"

#include "support/scoped_env.hpp"
#include "support/test_support.hpp"
#include "support/text_files.hpp"

#include <gtest/gtest.h>

namespace tavrin::ndi {
namespace {

namespace fs = std::filesystem;

// Creates an empty file together with any missing parent folders.
void touch(const fs::path& file) {
  fs::create_directories(file.parent_path());
  test::write_text_file(file, "");
}

// Makes found paths relative to base, so the expectations do not depend on the temporary folder.
std::vector<std::string> relative(const std::vector<fs::path>& paths, const fs::path& base) {
  std::vector<std::string> out;
  for (const auto& path : paths) out.push_back(path.lexically_relative(base).string());
  return out;
}

TEST(SearchRuntimeFolder, FindsTwoLevelsBelowNewestNamesFirstAndIgnoresLetterCase) {
  test::TempDir dir;
  const fs::path ndi = dir.path() / "NDI";
  touch(ndi / "a" / "b" / "c" / "libndi.so.6");  // three levels below: too deep
  touch(ndi / "A" / "v5" / "libndi.so.5");
  touch(ndi / "B" / "v6" / "libndi.so.6");
  touch(ndi / "B" / "LIBNDI.SO.6");
  touch(ndi / "B" / "libndi.so.6.txt");
  touch(ndi / "libndi.so.5");
  // With depth 3 the search reaches two levels below ndi. A folder's own files come before its
  // subfolders', folder B comes before A, the upper-case name matches and the .txt name does not.
  EXPECT_EQ(relative(search_runtime_folder(ndi, 3), ndi),
            (std::vector<std::string>{"libndi.so.5", "B/LIBNDI.SO.6", "B/v6/libndi.so.6", "A/v5/libndi.so.5"}));
  // Depth 1 looks only at ndi itself.
  EXPECT_EQ(relative(search_runtime_folder(ndi, 1), ndi), std::vector<std::string>{"libndi.so.5"});
  EXPECT_TRUE(search_runtime_folder(dir.path() / "missing", 3).empty());
}

TEST(RuntimeCandidates, ProgramFolderThenVariablesThenVendorFoldersThenBareNames) {
  test::TempDir dir;
  touch(dir.path() / "vendor" / "x" / "libndi.so.6");
  test::ScopedEnv v6("NDI_RUNTIME_DIR_V6", "/v6");
  test::ScopedEnv v5("NDI_RUNTIME_DIR_V5", std::nullopt);
  test::ScopedEnv redist("NDILIB_REDIST_FOLDER", "/redist");
  const RuntimeSearch search{.program_folder = "/program",
                             .vendor_folders = {dir.path() / "vendor", dir.path() / "missing"}};
  // Each folder gives the version 6 name before version 5. The unset NDI_RUNTIME_DIR_V5 adds
  // nothing, and a vendor folder adds only the files it really holds.
  EXPECT_EQ(runtime_candidates(search),
            (std::vector<fs::path>{"/program/libndi.so.6", "/program/libndi.so.5", "/v6/libndi.so.6", "/v6/libndi.so.5",
                                   "/redist/libndi.so.6", "/redist/libndi.so.5",
                                   dir.path() / "vendor" / "x" / "libndi.so.6", "libndi.so.6", "libndi.so.5"}));
  // With no program or vendor folders, the variables still count.
  EXPECT_EQ(runtime_candidates({}), (std::vector<fs::path>{"/v6/libndi.so.6", "/v6/libndi.so.5", "/redist/libndi.so.6",
                                                           "/redist/libndi.so.5", "libndi.so.6", "libndi.so.5"}));
}

}  // namespace
}  // namespace tavrin::ndi

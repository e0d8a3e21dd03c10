/*
 * Table tests for splitting paths and file names. path_file_name takes the last component after
 * '/' or '\\', skipping trailing separators and a final ".". It yields nothing for "..", roots,
 * drive-only paths, UNC share roots and empty text. file_extension and file_stem split a name at
 * its last dot.
 */
#include "core/file_name.hpp"

#include <gtest/gtest.h>

namespace {

using namespace tavrin::core;

// The pointer is typed so that it can fill the struct's const char* fields to mark "no result
// expected".
constexpr const char* none = nullptr;

TEST(FileName, TakesTheLastComponentWithEitherSeparator) {
  const struct {
    const char* path;
    const char* name;
  } cases[] = {
      {"show.qx", "show.qx"},
      {"/home/op/Shows/Show.QX", "Show.QX"},
      {"C:\\Shows\\Show.qx", "Show.qx"},
      {"C:\\Shows/mixed\\a.qx", "a.qx"},
      {"dir/show.qx/", "show.qx"},
      {"dir\\show.qx\\\\", "show.qx"},
      {"dir/.", "dir"},
      {"C:show.qx", "show.qx"},
      {"\\\\server\\share\\show.qx", "show.qx"},
      {"dir/..", none},
      {"..", none},
      {".", none},
      {"/", none},
      {"C:\\", none},
      {"C:", none},
      {"\\\\server\\share", none},
      {"", none},
  };
  for (const auto& c : cases) {
    const auto name = path_file_name(c.path);
    if (c.name) {
      // The string_view result points into c.path, so it is compared by content through the
      // optional.
      EXPECT_EQ(name, std::optional<std::string_view>(c.name)) << c.path;
    } else {
      EXPECT_FALSE(name) << c.path;
    }
  }
}

// A dot that leads the name and is its only dot gives no extension: ".qx" is all stem. "..qx"
// splits at its last dot into stem "." and extension "qx". A trailing dot gives an empty
// extension, which differs from none.
TEST(FileName, ExtensionIsAfterTheLastDotUnlessTheOnlyDotLeads) {
  const struct {
    const char* name;
    const char* extension;
    const char* stem;
  } cases[] = {
      {"show.qx", "qx", "show"},
      {"a.b.QX", "QX", "a.b"},
      {".qx", none, ".qx"},
      {"show", none, "show"},
      {"show.", "", "show"},
      {"..qx", "qx", "."},
      {"..", none, ".."},
  };
  for (const auto& c : cases) {
    const auto extension = file_extension(c.name);
    if (c.extension) {
      EXPECT_EQ(extension, std::optional<std::string_view>(c.extension)) << c.name;
    } else {
      EXPECT_FALSE(extension) << c.name;
    }
    // The stem is checked even when there is no extension, and in that case it equals the whole
    // name.
    EXPECT_EQ(file_stem(c.name), c.stem);
  }
}

}  // namespace

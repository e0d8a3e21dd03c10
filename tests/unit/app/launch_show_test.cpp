/*
 * Checks find_launch_show, which returns the first argument after the program path that names a
 * show file. It also checks names_show_file, which decides that from the last path part's
 * extension alone.
 */
#include "app/launch_show.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavrin::app {
namespace {

TEST(FindLaunchShow, TakesTheFirstShowArgumentAfterTheProgramPath) {
  const std::vector<std::string> args = {"prog", "notes.txt", "show.QX", "other.qx"};
  // The extension matches in any case, and the search stops at the first show, so other.qx is
  // never returned.
  EXPECT_EQ(find_launch_show(args), "show.QX");
}

TEST(FindLaunchShow, SkipsTheProgramPathItself) {
  const std::vector<std::string> args = {"/opt/tavrin.qx"};
  EXPECT_EQ(find_launch_show(args), std::nullopt);
  // The first element is never considered, even when it ends in .qx, and an empty list gives
  // nothing.
  EXPECT_EQ(find_launch_show(std::vector<std::string>{}), std::nullopt);
}

TEST(FindLaunchShow, KeepsTheArgumentUnchanged) {
  const std::vector<std::string> args = {"prog", "shows/../Match.Qx/"};
  EXPECT_EQ(find_launch_show(args), "shows/../Match.Qx/");
}

TEST(NamesShowFile, ExtensionIsExactlyQxInAnyCase) {
  // A trailing slash is allowed. A bare .qx with no stem, a further extension, a last part of
  // "..", a root path and an empty string are refused.
  const std::pair<const char*, bool> cases[] = {
      {"show.qx", true},         {"show.QX", true},      {"show.qX", true},     {"a.b.qx", true},
      {"/home/op/Match.qx", true}, {"C:\\Shows\\M.qx", true}, {"dir/show.qx/", true},
      {".qx", false},            {"dir/.qx", false},     {"archive.qx.bak", false}, {"show.qxx", false},
      {"showqx", false},         {"show.", false},       {"..", false},         {"a.qx/..", false},
      {"/", false},              {"", false},
  };
  for (const auto& [argument, expected] : cases) EXPECT_EQ(names_show_file(argument), expected) << argument;
}

}  // namespace
}  // namespace tavrin::app

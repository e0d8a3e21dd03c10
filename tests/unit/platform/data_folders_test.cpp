/*
 * Checks how the data-folder functions build paths from HOME, XDG_CONFIG_HOME and XDG_DATA_HOME.
 * Config files go under the roaming folder and logs go under the local folder, each inside one
 * application subfolder. ScopedEnv sets a variable, or unsets it when given nullopt, for the
 * test's scope, so each test states the environment it relies on.
 */
#include <gtest/gtest.h>

#include "platform/data_folders.hpp"
#include "support/scoped_env.hpp"

namespace {

using namespace tavrin::platform;
using tavrin::test::ScopedEnv;
using Path = std::filesystem::path;

TEST(DataFolders, XdgVariablesNameTheFolders) {
  ScopedEnv home("HOME", "/home/op");
  ScopedEnv config("XDG_CONFIG_HOME", "/cfg");
  ScopedEnv data("XDG_DATA_HOME", "/data");
  EXPECT_EQ(roaming_folder(), Path("/cfg"));
  EXPECT_EQ(local_folder(), Path("/data"));
  EXPECT_EQ(desk_json_path(), Path("/cfg/com.kelmworks.tavrin2/desk.json"));
  EXPECT_EQ(recording_json_path(), Path("/cfg/com.kelmworks.tavrin2/recording.json"));
  EXPECT_EQ(log_folder(), Path("/data/com.kelmworks.tavrin2/logs"));
  EXPECT_EQ(ndi_log_path(), Path("/data/com.kelmworks.tavrin2/logs/ndi.log"));
}

TEST(DataFolders, UnsetEmptyOrRelativeXdgFallsBackToHome) {
  // Unset, empty and relative values are each treated as absent. The paths then fall back to
  // HOME/.config and HOME/.local/share.
  for (std::optional<std::string> value : {std::optional<std::string>(), std::optional<std::string>(""),
                                           std::optional<std::string>("relative/cfg")}) {
    ScopedEnv home("HOME", "/home/op");
    ScopedEnv config("XDG_CONFIG_HOME", value);
    ScopedEnv data("XDG_DATA_HOME", value);
    EXPECT_EQ(desk_json_path(), Path("/home/op/.config/com.kelmworks.tavrin2/desk.json"));
    EXPECT_EQ(ndi_log_path(), Path("/home/op/.local/share/com.kelmworks.tavrin2/logs/ndi.log"));
  }
}

TEST(DataFolders, NoFolderMeansNoPath) {
  // With HOME unset as well there is no base folder, so every path function returns nullopt rather
  // than a relative path.
  ScopedEnv home("HOME", std::nullopt);
  ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
  ScopedEnv data("XDG_DATA_HOME", std::nullopt);
  EXPECT_EQ(roaming_folder(), std::nullopt);
  EXPECT_EQ(local_folder(), std::nullopt);
  EXPECT_EQ(desk_json_path(), std::nullopt);
  EXPECT_EQ(recording_json_path(), std::nullopt);
  EXPECT_EQ(log_folder(), std::nullopt);
  EXPECT_EQ(ndi_log_path(), std::nullopt);
}

TEST(DataFolders, EachCallReadsTheEnvironmentAgain) {
  ScopedEnv config("XDG_CONFIG_HOME", "/first");
  EXPECT_EQ(desk_json_path(), Path("/first/com.kelmworks.tavrin2/desk.json"));
  // setenv changes the variable outside ScopedEnv, and the next call picks up the change. This
  // shows the folder is not cached between calls.
  setenv("XDG_CONFIG_HOME", "/second", 1);
  EXPECT_EQ(desk_json_path(), Path("/second/com.kelmworks.tavrin2/desk.json"));
}

}  // namespace

/*
 * Tests show naming and show-state events. build_show_state derives a display name from a path,
 * and serialize_show_state writes the state as compact JSON. The fixture runs mark_show_dirty and
 * set_current_show as coroutines on a runtime and records the show-state events they send through
 * a RecordingShell. Every call in a test shares one locked CurrentShow.
 */
#include "desk/show_state.hpp"

#include "core/runtime.hpp"
#include "support/recording_shell.hpp"
#include "support/run_async.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#include <gtest/gtest.h>

namespace tavrin::desk {
namespace {

using nlohmann::json;

TEST(BuildShowState, NamesTheShowAfterItsFile) {
  // The name is the file name without its last extension. A name that is only an extension stays
  // whole, and a trailing dot is dropped. A path with no file name, such as a parent reference or
  // the root, gives Untitled, and both slash styles work.
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\Shows\\Match day.qx", "Match day"},
      {"/home/op/Shows/Match day.qx", "Match day"},
      {"D:\\a.b.qx", "a.b"},
      {"D:\\.qx", ".qx"},
      {"D:\\notes", "notes"},
      {"D:\\show.", "show"},
      {"D:\\x\\..", "Untitled"},
      {"/", "Untitled"},
      {"Show.qx", "Show"},
  };
  for (const auto& [path, name] : cases) {
    const ShowState state = build_show_state({path, true});
    EXPECT_EQ(state.name, name) << path;
    EXPECT_EQ(state.path, path);
    EXPECT_TRUE(state.dirty);
  }
  // No path means Untitled, no path and clean.
  EXPECT_EQ(build_show_state({}), (ShowState{"Untitled", std::nullopt, false}));
}

TEST(BuildShowState, ShowsBytesThatAreNotTextAsReplacementCharacters) {
  const ShowState state = build_show_state({std::filesystem::path("/shows/a\xff.qx"), false});
  // The invalid byte becomes the three-byte UTF-8 replacement character in both the name and the
  // path.
  EXPECT_EQ(state.name, "a\xEF\xBF\xBD");
  EXPECT_EQ(state.path, "/shows/a\xEF\xBF\xBD.qx");
}

TEST(SerializeShowState, KeysInOrderNullPathForUntitled) {
  // Keys appear as name, path, dirty, with no spaces, and a missing path is written as null.
  EXPECT_EQ(serialize_show_state({"Untitled", std::nullopt, false}), R"({"name":"Untitled","path":null,"dirty":false})");
  EXPECT_EQ(serialize_show_state({"Match \"day\"", "/s/Match \"day\".qx", true}),
            R"({"name":"Match \"day\"","path":"/s/Match \"day\".qx","dirty":true})");
}

class ShowStateFlow : public ::testing::Test {
 protected:
  template <typename T>
  T run(boost::asio::awaitable<T> task) {
    return test::run_async(runtime_.executor(), std::move(task));
  }
  std::vector<json> show_state_events() const {
    std::vector<json> out;
    for (const auto& event : shell_.events_named("show-state")) out.push_back(event.payload);
    return out;
  }

  core::Runtime runtime_;
  test::RecordingShell shell_;
  // The one show state that every call in a test reads and updates.
  core::Locked<CurrentShow> current_;
};

const json kUntitledDirty = {{"name", "Untitled"}, {"path", nullptr}, {"dirty", true}};

TEST_F(ShowStateFlow, OnlyTheChangeFromCleanToDirtySendsAnEvent) {
  run(mark_show_dirty(current_, shell_));
  run(mark_show_dirty(current_, shell_));
  // The second mark finds the show already dirty and sends nothing.
  EXPECT_EQ(show_state_events(), std::vector<json>{kUntitledDirty});

  // Opening a file sends its clean state, so three events follow: dirty untitled, clean opened and
  // dirty opened.
  const ShowState opened = run(set_current_show(current_, shell_, "/shows/Match day.qx"));
  EXPECT_EQ(opened, (ShowState{"Match day", "/shows/Match day.qx", false}));
  run(mark_show_dirty(current_, shell_));
  const json opened_clean = {{"name", "Match day"}, {"path", "/shows/Match day.qx"}, {"dirty", false}};
  const json opened_dirty = {{"name", "Match day"}, {"path", "/shows/Match day.qx"}, {"dirty", true}};
  EXPECT_EQ(show_state_events(), (std::vector<json>{kUntitledDirty, opened_clean, opened_dirty}));
}

TEST_F(ShowStateFlow, SettingTheSameShowAgainStillSendsAndCleans) {
  run(set_current_show(current_, shell_, "/shows/a.qx"));
  run(mark_show_dirty(current_, shell_));
  const ShowState again = run(set_current_show(current_, shell_, "/shows/a.qx"));
  EXPECT_FALSE(again.dirty);
  // Each of the three calls sends an event, even though the second set names the same file as the
  // first.
  EXPECT_EQ(show_state_events().size(), 3u);

  const ShowState fresh = run(set_current_show(current_, shell_, std::nullopt));
  EXPECT_EQ(fresh, (ShowState{"Untitled", std::nullopt, false}));
}

TEST_F(ShowStateFlow, ManyTasksMarkingAtOnceSendOneEvent) {
  std::vector<std::future<void>> marks;
  for (int i = 0; i < 32; ++i)
    marks.push_back(boost::asio::co_spawn(runtime_.executor(), mark_show_dirty(current_, shell_),
                                          boost::asio::use_future));
  for (auto& mark : marks) mark.get();
  EXPECT_EQ(show_state_events(), std::vector<json>{kUntitledDirty});
}

TEST_F(ShowStateFlow, AFailedSendLeavesTheChangeStanding) {
  shell_.fail_emits(true);
  run(mark_show_dirty(current_, shell_));
  shell_.fail_emits(false);
  // The failed send still left the show dirty, so this mark sees no change and sends nothing.
  run(mark_show_dirty(current_, shell_));
  EXPECT_EQ(show_state_events().size(), 1u);  // the failed send only
}

}  // namespace
}  // namespace tavrin::desk

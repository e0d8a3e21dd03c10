// A task group with its children and named members.
#include "core/runtime.hpp"
#include "core/task_group.hpp"
#include "core/timeout.hpp"
#include "support/eventually.hpp"
#include "support/run_async.hpp"

#include <boost/asio/this_coro.hpp>
#include <boost/system/system_error.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using tavrin::core::Runtime;
using tavrin::core::sleep_for;
using tavrin::core::TaskGroup;
using tavrin::test::eventually;
using tavrin::test::run_async;

// Sleeps until aborted, then counts itself as ended.
asio::awaitable<void> sleeper(std::atomic<int>& ended) {
  // The destructor counts the end whether the sleep finished or was aborted, since unwinding runs
  // it too.
  struct CountOnExit {
    std::atomic<int>& count;
    ~CountOnExit() { ++count; }
  } on_exit{ended};
  co_await sleep_for(1h);
}

TEST(TaskGroup, ClosingAParentClosesItsChildrenAndCountsTheirMembers) {
  Runtime runtime(2);
  std::atomic<int> ended{0};
  TaskGroup parent;
  auto child = std::make_shared<TaskGroup>();
  auto grandchild = std::make_shared<TaskGroup>();
  parent.adopt(child);
  child->adopt(grandchild);
  parent.spawn(runtime.executor(), sleeper(ended));
  child->spawn(runtime.executor(), sleeper(ended));
  grandchild->spawn(runtime.executor(), "named", sleeper(ended));
  // The parent's count includes its descendants: one own member, one of the child and one of the
  // grandchild. The child counts two.
  EXPECT_EQ(parent.running(), 3u);
  EXPECT_EQ(child->running(), 2u);

  // close(5s) is true once every member, children included, has ended within the limit. It also
  // marks each child closed.
  EXPECT_TRUE(parent.close(5s));
  EXPECT_EQ(ended, 3);
  EXPECT_TRUE(child->closed());
  EXPECT_TRUE(grandchild->closed());
  // A closed child refuses later members, and so does a child adopted late.
  auto late = std::make_shared<TaskGroup>();
  // Adopting into a closed parent closes the new child at once.
  parent.adopt(late);
  EXPECT_TRUE(late->closed());
  child->spawn(runtime.executor(), sleeper(ended));
  late->spawn(runtime.executor(), "named", sleeper(ended));
  // The two spawns into closed groups still end, which brings the count from 3 to 5. This happens
  // off the test thread, hence the polling.
  EXPECT_TRUE(eventually([&] { return ended == 5; }));
}

TEST(TaskGroup, AChildEndsItsMembersAndStaysOpenWhileItsParentRunsOn) {
  Runtime runtime(2);
  std::atomic<int> ended{0};
  TaskGroup parent;
  auto child = std::make_shared<TaskGroup>();
  parent.adopt(child);
  parent.spawn(runtime.executor(), sleeper(ended));
  child->spawn(runtime.executor(), sleeper(ended));
  child->spawn(runtime.executor(), "named", sleeper(ended));

  // end_members ends the child's own two members but leaves it open. The parent's count drops to
  // its single own member.
  run_async(runtime.executor(), child->end_members());
  EXPECT_EQ(ended, 2);
  EXPECT_FALSE(child->closed());
  EXPECT_EQ(parent.running(), 1u);
  child->spawn(runtime.executor(), sleeper(ended));
  EXPECT_EQ(child->running(), 1u);
  // Closing the parent ends its own sleeper and the child's new one, which gives 4.
  EXPECT_TRUE(parent.close(5s));
  EXPECT_EQ(ended, 4);
}

// Once aborted, starts a sleeper in `group` as work handed on, then ends.
asio::awaitable<void> hands_on_when_aborted(TaskGroup& group, std::atomic<int>& ended) {
  // Swallowing the abort lets the coroutine go on and spawn new work into the group that is ending
  // it.
  try {
    co_await sleep_for(1h);
  } catch (const boost::system::system_error&) {
  }
  group.spawn(co_await asio::this_coro::executor, sleeper(ended));
  ++ended;
}

TEST(TaskGroup, EndingTheMembersEndsThoseStartedWhileTheyEnd) {
  Runtime runtime(2);
  std::atomic<int> ended{0};
  TaskGroup group;
  // The group holds a reference to itself through its member, so end_members must also end the
  // sleeper spawned during the ending. That makes 2 ended and 0 running.
  group.spawn(runtime.executor(), hands_on_when_aborted(group, ended));

  run_async(runtime.executor(), group.end_members());
  EXPECT_EQ(ended, 2);
  EXPECT_EQ(group.running(), 0u);
}

TEST(TaskGroup, ANamedMemberIsReplacedByTheNextOfItsNameAndCanBeAbortedByName) {
  Runtime runtime(2);
  std::atomic<int> ended{0};
  auto group = std::make_shared<TaskGroup>();
  group->spawn(runtime.executor(), "a", sleeper(ended));
  // A second spawn under "a" aborts the first and returns the handle of the replaced member.
  // Awaiting its end therefore finishes and counts 1, while the new "a" keeps running.
  const auto replaced = group->spawn(runtime.executor(), "a", sleeper(ended));
  run_async(runtime.executor(), replaced.ended());
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(group->running("a"));
  EXPECT_FALSE(group->running("b"));

  group->spawn(runtime.executor(), "b", sleeper(ended));
  // abort by name returns the aborted member's handle and leaves "b" alone.
  const auto aborted = group->abort("a");
  run_async(runtime.executor(), aborted.ended());
  EXPECT_EQ(ended, 2);
  EXPECT_FALSE(group->running("a"));
  EXPECT_TRUE(group->running("b"));
  // With no member of that name, the returned handle is already finished.
  EXPECT_TRUE(group->abort("a").finished()) << "nothing of that name any more";
  EXPECT_TRUE(group->close(5s));
  // Close ends the second "a" and "b"; with the one already aborted, that makes 3.
  EXPECT_EQ(ended, 3);
}

}  // namespace

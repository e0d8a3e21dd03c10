/*
 * Runs ChildProcess against real system programs. start passes arguments straight to the program.
 * take_output hands out the output reader once. write_input and close_input feed the child's
 * input. wait, poll_exit and terminate report how the child ended. Every read goes through a
 * bounded wait, so a silent child cannot hang a test.
 */
#include "platform/child_process.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace tavrin::platform {
namespace {

using namespace std::chrono_literals;

// Everything the child writes until its output ends.
std::string read_all(ChildOutput& output) {
  std::string text;
  std::array<char, 64> buffer{};
  while (true) {
    const auto count = output.read(buffer, 10s);
    // An empty optional is a timed-out wait and a count of zero is end of output. Either one ends
    // the loop, so a child that stays silent for ten seconds ends the read instead of blocking it.
    if (!count || *count == 0) return text;
    text.append(buffer.data(), *count);
  }
}

TEST(ChildProcess, PassesArgumentsWithoutAShellAndPipesInputAndOutput) {
  // The arguments hold a space, a variable reference, a separator and a glob. echo printing them
  // unchanged shows that nothing expanded them.
  auto child = ChildProcess::start("/bin/echo", {"a b", "$HOME", ";", "*"});
  ASSERT_TRUE(child) << child.error();
  auto output = child->take_output();
  ASSERT_TRUE(output);
  // The output can be taken only once, so the second call yields nothing.
  EXPECT_FALSE(child->take_output());
  EXPECT_EQ(read_all(*output), "a b $HOME ; *\n");
  EXPECT_EQ(child->wait(), (ChildExit{false, 0}));

  auto cat = ChildProcess::start("/bin/cat", {});
  ASSERT_TRUE(cat) << cat.error();
  auto echoed = cat->take_output();
  ASSERT_TRUE(cat->has_input());
  EXPECT_TRUE(cat->write_input("<quit/>\n"));
  cat->close_input();
  EXPECT_FALSE(cat->has_input());
  // Once the input is closed, a write fails instead of reaching the child.
  EXPECT_FALSE(cat->write_input("more"));
  EXPECT_EQ(read_all(*echoed), "<quit/>\n");
  EXPECT_EQ(cat->wait(), (ChildExit{false, 0}));
}

TEST(ChildProcess, ReportsExitCodesSignalsAndAMissingProgram) {
  auto failing = ChildProcess::start("/bin/sh", {"-c", "exit 3"});
  ASSERT_TRUE(failing);
  const auto code = failing->wait();
  ASSERT_TRUE(code);
  EXPECT_EQ(describe_child_exit(*code), "exit code: 3");
  // After wait has reaped the child, poll_exit returns the same result again.
  EXPECT_EQ(failing->poll_exit(), code);

  auto sleeper = ChildProcess::start("/bin/sleep", {"60"});
  ASSERT_TRUE(sleeper);
  EXPECT_FALSE(sleeper->poll_exit());
  sleeper->terminate();
  const auto killed = sleeper->wait();
  ASSERT_TRUE(killed);
  // After terminate the child ends by signal 9, and describe_child_exit reports it as a signal
  // rather than as an exit code.
  EXPECT_EQ(describe_child_exit(*killed), "signal: 9");

  auto missing = ChildProcess::start("/nonexistent/recorder", {});
  ASSERT_FALSE(missing);
  // A program that cannot be started makes start itself fail, carrying the system's error text.
  EXPECT_EQ(missing.error(), "No such file or directory");
}

// A write to a child that has gone fails instead of ending this process.
TEST(ChildProcess, WritingToAChildThatEndedFails) {
  auto child = ChildProcess::start("/bin/true", {});
  ASSERT_TRUE(child);
  child->wait();
  EXPECT_FALSE(child->write_input(std::string(1 << 16, 'x')));
}

// The output's wait ends without bytes while the child is silent.
TEST(ChildProcess, AReadWaitsNoLongerThanAsked) {
  auto child = ChildProcess::start("/bin/sleep", {"60"});
  ASSERT_TRUE(child);
  auto output = child->take_output();
  std::array<char, 16> buffer{};
  // Against a child that sleeps 60 s, a 10 ms wait returns nullopt, the timed-out result, rather
  // than a byte count.
  EXPECT_EQ(output->read(buffer, 10ms), std::nullopt);
}

}  // namespace
}  // namespace tavrin::platform

/*
 * Checks two pieces of the tally feed: a parser that turns one text line into per-input states,
 * and a framer that cuts a byte stream into lines. The table test gives single lines straight to
 * the parser. The framer tests push reads in order through one VmixLineFramer, because its buffer
 * carries between calls, and then check how many bytes it still holds.
 */
#include "tally/vmix_lines.hpp"
#include "support/tally_states.hpp"

#include <gtest/gtest.h>

namespace tavrin::tally {
namespace {

using namespace test::tally_states;

// Inputs are numbered from 1 by character position after the header: '0' is Off, '1' Program, '2'
// Preview and any other character Off. So "TALLY OK 12\n" gives three inputs, because the newline
// counts as one. Separators must be spaces, the header is case-sensitive, and a missing state
// string gives nullopt.
TEST(VmixTallyLine, Table) {
  struct Case {
    std::string line;
    std::optional<TallyStates> states;
  };
  const Case cases[] = {
      {"TALLY OK 0121", TallyStates{{"1", Off}, {"2", Program}, {"3", Preview}, {"4", Program}}},
      {"TALLY   OK  0121  ", TallyStates{{"1", Off}, {"2", Program}, {"3", Preview}, {"4", Program}}},
      {"  TALLY OK 1", TallyStates{{"1", Program}}},
      {"TALLY OK 1x2 extra", TallyStates{{"1", Program}, {"2", Off}, {"3", Preview}}},
      {"TALLY OK 9", TallyStates{{"1", Off}}},
      {"TALLY OK 12\n", TallyStates{{"1", Program}, {"2", Preview}, {"3", Off}}},
      // One character per input, whatever its length in bytes; an ill-formed
      // byte is one character too.
      {"TALLY OK 1\u00E92\xFF" "1",
       TallyStates{{"1", Program}, {"2", Off}, {"3", Preview}, {"4", Off}, {"5", Program}}},
      {"TALLY OK 01234567891", TallyStates{{"1", Off},  {"2", Program}, {"3", Preview}, {"4", Off},
                                           {"5", Off},  {"6", Off},     {"7", Off},     {"8", Off},
                                           {"9", Off},  {"10", Off},    {"11", Program}}},
      {"TALLY\tOK 0121", std::nullopt},
      {"TALLY OK\t0121", std::nullopt},
      {"tally ok 0121", std::nullopt},
      {"TALLY OK", std::nullopt},
      {"TALLY OK   ", std::nullopt},
      {"TALLY ER 0121", std::nullopt},
      {"VERSION OK 27.0.0.40", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_vmix_tally_line(c.line), c.states) << c.line;
}

// A lone CR or LF stays inside the line and only the pair ends it, even when split across reads.
// pending() counts the unended bytes left, so a trailing "TA" leaves 2.
TEST(VmixLineFramer, LinesEndOnlyAtCrLf) {
  struct Case {
    std::vector<std::string> reads;
    std::vector<std::string> lines;  // over all the reads
    std::size_t pending;             // after the last read
  };
  const Case cases[] = {
      {{"TALLY OK 1\r\n"}, {"TALLY OK 1"}, 0},
      {{"TALLY OK 1\r\nTALLY OK 2\r\n"}, {"TALLY OK 1", "TALLY OK 2"}, 0},
      {{"TALLY O", "K 12\r\n"}, {"TALLY OK 12"}, 0},
      {{"TALLY OK 12\r", "\nTA"}, {"TALLY OK 12"}, 2},
      {{"TALLY OK 12\n\r\n"}, {"TALLY OK 12\n"}, 0},
      {{"a\rb\n", "c\r\n"}, {"a\rb\nc"}, 0},
      {{"\r\n\r\n"}, {"", ""}, 0},
      {{"TALLY OK 1"}, {}, 10},
  };
  for (const auto& c : cases) {
    VmixLineFramer framer;
    std::vector<std::string> lines;
    // Lines are collected over all reads, so a line is checked by content whichever read completed
    // it.
    for (const auto& read : c.reads)
      for (auto& line : framer.take_lines(read)) lines.push_back(std::move(line));
    EXPECT_EQ(lines, c.lines) << c.reads.front();
    EXPECT_EQ(framer.pending(), c.pending) << c.reads.front();
  }
}

TEST(VmixLineFramer, ARestOverTheCapIsDropped) {
  VmixLineFramer framer;
  // The cap is inclusive: a rest of exactly kCap bytes is kept. One more byte drops the whole rest
  // and leaves 0 pending, after which framing starts over at the next line.
  EXPECT_TRUE(framer.take_lines(std::string(VmixLineFramer::kCap, 'x')).empty());
  EXPECT_EQ(framer.pending(), VmixLineFramer::kCap) << "exactly the cap stays";
  EXPECT_TRUE(framer.take_lines("y").empty());
  EXPECT_EQ(framer.pending(), 0u) << "one byte more is dropped";
  EXPECT_EQ(framer.take_lines("TALLY OK 1\r\n"), std::vector<std::string>{"TALLY OK 1"});

  // A line completed in the same read as the rest is still taken.
  EXPECT_EQ(framer.take_lines("TALLY OK 2\r\n" + std::string(VmixLineFramer::kCap + 1, 'z')),
            std::vector<std::string>{"TALLY OK 2"});
  EXPECT_EQ(framer.pending(), 0u);
}

}  // namespace
}  // namespace tavrin::tally

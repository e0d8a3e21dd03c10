/*
 * Tests two steps on a Relvo stream: splitting received bytes into lines, and parsing one line
 * into tally states. The framer carries partial lines across reads and caps what it holds. The
 * parser accepts an object or a four-element array, and rejects the whole line on any malformed
 * part.
 */
#include "tally/relvo_stream.hpp"
#include "support/tally_states.hpp"

#include <gtest/gtest.h>

namespace tavrin::tally {
namespace {

using namespace test::tally_states;

TEST(RelvoUpdate, Table) {
  struct Case {
    std::string line;
    std::optional<TallyStates> states;
  };
  // Every name in inputs that is neither in program nor in preview comes out Off.
  const TallyStates abc{{"A", Program}, {"B", Preview}, {"C", Off}};
  // Program beats preview for the same name, duplicates collapse, and program names count even
  // when they are missing from inputs. Names are case-sensitive. Unknown keys and surrounding
  // whitespace are ignored. The array form is exactly [v, program, preview, inputs]. v must be an
  // integer literal in the signed 64-bit range: -9223372036854775808 passes, 9223372036854775808
  // fails, and so do 1.5 and 1e0. A duplicate key, a missing list, a non-string element or
  // trailing text makes the result empty.
  const Case cases[] = {
      {R"({"program":["A"],"preview":["B"],"inputs":["A","B","C"]})", abc},
      {R"( {"inputs":["A","B","C"],"v":2,"preview":["B"],"program":["A"],"other":{"x":[1,null]}} )", abc},
      {R"({"v":1,"program":["A"],"preview":["A","B"],"inputs":["A","B","A"]})",
       TallyStates{{"A", Program}, {"B", Preview}}},
      {R"({"program":["A"],"preview":[],"inputs":[]})", TallyStates{{"A", Program}}},
      {R"({"program":[],"preview":[],"inputs":["cam 1","Cam 1"]})", TallyStates{{"cam 1", Off}, {"Cam 1", Off}}},
      {R"([1,["A"],[],["A"]])", TallyStates{{"A", Program}}},
      {R"({"v":-9223372036854775808,"program":[],"preview":[],"inputs":[]})", TallyStates{}},
      // Invalid lines.
      {R"({"v":1.5,"program":["A"],"preview":["B"],"inputs":["A","B","C"]})", std::nullopt},
      {R"({"v":1e0,"program":[],"preview":[],"inputs":[]})", std::nullopt},
      {R"({"v":9223372036854775808,"program":[],"preview":[],"inputs":[]})", std::nullopt},
      {R"({"v":"1","program":[],"preview":[],"inputs":[]})", std::nullopt},
      {R"({"v":null,"program":[],"preview":[],"inputs":[]})", std::nullopt},
      {R"({"program":["A"],"program":["A"],"preview":[],"inputs":[]})", std::nullopt},
      {R"({"program":["A"],"preview":["B"]})", std::nullopt},
      {R"({"program":["A",1],"preview":[],"inputs":[]})", std::nullopt},
      {R"({"program":"A","preview":[],"inputs":[]})", std::nullopt},
      {R"({"program":[],"preview":[],"inputs":[]} x)", std::nullopt},
      {R"({"program":[],"preview":[],"inputs":[]}{"program":[],"preview":[],"inputs":[]})", std::nullopt},
      {R"([1,["A"],[]])", std::nullopt},
      {R"([1,["A"],[],["A"],[]])", std::nullopt},
      {R"(["A"])", std::nullopt},
      {"null", std::nullopt},
      {"not json", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_relvo_update(c.line), c.states) << c.line;
}

// Only LF ends a line, and a single CR right before it is dropped: "a\r\r\n" gives "a\r", and a
// lone CR inside the line stays. Lines that are empty or only whitespace are not returned. In the
// split case "thr" waits unterminated, so pending is 3.
TEST(RelvoLineFramer, LinesEndAtLfWithOneCrDropped) {
  struct Case {
    std::vector<std::string> reads;
    std::vector<std::string> lines;  // over all the reads
    std::size_t pending;             // after the last read
  };
  const Case cases[] = {
      {{"a\r\n", "b\n"}, {"a", "b"}, 0},
      {{"a\r\r\n"}, {"a\r"}, 0},
      {{"a\rb\n"}, {"a\rb"}, 0},
      {{"\n", " \t\f\r\n", "\r\n", "x\n"}, {"x"}, 0},
      {{"one\ntw", "o\nthr"}, {"one", "two"}, 3},
      {{"{\"a\":", "1}\r", "\n"}, {"{\"a\":1}"}, 0},
  };
  for (const auto& c : cases) {
    RelvoLineFramer framer;
    std::vector<std::string> lines;
    for (const auto& read : c.reads)
      for (auto& line : framer.take_lines(read)) lines.push_back(std::move(line));
    EXPECT_EQ(lines, c.lines) << c.reads.front();
    EXPECT_EQ(framer.pending(), c.pending) << c.reads.front();
  }
}

// A rest of exactly kCap bytes is still held. One more byte pushes it over, and it is discarded at
// once rather than at the next LF.
TEST(RelvoLineFramer, DropsARestOfMoreThanTheCap) {
  RelvoLineFramer framer;
  EXPECT_TRUE(framer.take_lines(std::string(RelvoLineFramer::kCap, 'x')).empty());
  EXPECT_EQ(framer.pending(), RelvoLineFramer::kCap);
  EXPECT_TRUE(framer.take_lines("y").empty());
  EXPECT_EQ(framer.pending(), 0u);
  // Reading goes on: the next LF ends a line of what came after the cut.
  EXPECT_EQ(framer.take_lines("tail\n"), std::vector<std::string>{"tail"});
  // A long line is taken whole when its LF comes in the same read.
  const std::string big(RelvoLineFramer::kCap + 10, 'z');
  // A line beyond kCap passes because its LF comes in the same read. The "rest" after it stays
  // held, giving 4.
  EXPECT_EQ(framer.take_lines(big + "\nrest"), (std::vector<std::string>{big}));
  EXPECT_EQ(framer.pending(), 4u);
}

}  // namespace
}  // namespace tavrin::tally

/*
 * Checks ControlLineFramer, which cuts a byte stream from a control client into lines. push
 * returns every line completed by a piece, and finish returns the unterminated last line if there
 * is one. fault reports why framing stopped; after a fault nothing more is returned. One CR before
 * LF is dropped, while other CRs stay in the line. Each line must be valid UTF-8 and no longer
 * than the limit given to the constructor.
 */
#include "control/control_line_framer.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavrin::control {
namespace {

struct Case {
  const char* what;
  std::vector<std::string> pieces;
  std::vector<std::string> lines;  // the last one is the line finish() gives, when any
  std::optional<LineFault> fault;
};

// Feeds every piece in order, then calls finish, so the result includes a trailing line with no
// LF.
std::vector<std::string> read_all(ControlLineFramer& framer, const std::vector<std::string>& pieces) {
  std::vector<std::string> out;
  for (const auto& piece : pieces)
    for (auto& line : framer.push(piece)) out.push_back(std::move(line));
  if (auto last = framer.finish()) out.push_back(std::move(*last));
  return out;
}

TEST(ControlLineFramer, CutsLinesAsTheClientSendsThem) {
  const std::vector<Case> cases = {
      {"one line", {"{}\n"}, {"{}"}, std::nullopt},
      {"CR LF reads as LF", {"{}\r\n"}, {"{}"}, std::nullopt},
      {"only one CR goes", {"a\r\r\n"}, {"a\r"}, std::nullopt},
      {"a CR inside stays", {"a\rb\n"}, {"a\rb"}, std::nullopt},
      {"empty lines are lines", {"\n\n"}, {"", ""}, std::nullopt},
      {"split over pieces", {"{\"cm", "d\":1", "}\n{", "}\n"}, {"{\"cmd\":1}", "{}"}, std::nullopt},
      {"CR and LF in different pieces", {"x\r", "\n"}, {"x"}, std::nullopt},
      {"a last line without LF is kept as it is", {"a\nb\r"}, {"a", "b\r"}, std::nullopt},
      {"UTF-8 passes", {"caf\xC3\xA9\n"}, {"caf\xC3\xA9"}, std::nullopt},
      {"bad UTF-8 stops after the good lines", {"ok\n\xC3(\nnever\n"}, {"ok"}, LineFault::InvalidUtf8},
      {"bad UTF-8 in the last line", {"ok\n\xFF"}, {"ok"}, LineFault::InvalidUtf8},
      {"a character split over pieces", {"\xE2\x80", "\xA6\n"}, {"\xE2\x80\xA6"}, std::nullopt},
  };
  for (const auto& c : cases) {
    ControlLineFramer framer;
    EXPECT_EQ(read_all(framer, c.pieces), c.lines) << c.what;
    EXPECT_EQ(framer.fault(), c.fault) << c.what;
  }
}

TEST(ControlLineFramer, StopsAtALineOverTheLimitWithoutWaitingForItsEnd) {
  // The limit is 8 bytes: exactly 8 passes, and the fault comes as soon as a ninth byte arrives,
  // before any LF.
  ControlLineFramer framer(8);
  EXPECT_EQ(framer.push("12345678\n"), std::vector<std::string>{"12345678"});
  EXPECT_TRUE(framer.push("12345").empty());
  EXPECT_FALSE(framer.fault());
  EXPECT_TRUE(framer.push("6789").empty());
  EXPECT_EQ(framer.fault(), LineFault::TooLong);
  // After the fault the framer returns nothing, even complete lines, and finish has no line to
  // give.
  EXPECT_TRUE(framer.push("\n{}\n").empty());
  EXPECT_EQ(framer.finish(), std::nullopt);
}

TEST(ControlLineFramer, CountsACarriageReturnOnlyWhenItIsNotPartOfTheLineEnd) {
  const std::vector<Case> cases = {
      {"CR LF after a full line", {"12345678\r\n"}, {"12345678"}, std::nullopt},
      {"CR and LF in different pieces", {"12345678\r", "\n"}, {"12345678"}, std::nullopt},
      {"a CR followed by more", {"12345678\r", "x\n"}, {}, LineFault::TooLong},
      {"a CR at the end of the stream", {"12345678\r"}, {}, LineFault::TooLong},
  };
  for (const auto& c : cases) {
    ControlLineFramer framer(8);
    EXPECT_EQ(read_all(framer, c.pieces), c.lines) << c.what;
    EXPECT_EQ(framer.fault(), c.fault) << c.what;
  }
}

}  // namespace
}  // namespace tavrin::control

// The rules of the audio change reader and of the link test that need no
// camera.
#include "camera/audio_change.hpp"
#include "camera/link_rules.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tavrin::camera {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Reads a whole JSON text as an AudioChange, with an error text on failure.
core::Result<AudioChange> read_change(const char* text) { return core::read_json_text<AudioChange>(text); }

TEST(AudioChangeReader, EachVariantReadsItsFieldsWhereverTypeStands) {
  // The type key may follow the other fields, and unknown keys such as extra are ignored.
  auto volume = read_change(R"({"value":150,"extra":[1],"type":"volume"})");
  ASSERT_TRUE(volume) << volume.error();
  EXPECT_EQ(std::get<VolumeChange>(*volume).value, 150);
  // value is not a field of the noise variant, so both copies of it are ignored rather than
  // refused as a duplicate.
  auto noise = read_change(R"({"type":"noise","level":"loud","on":true,"value":"ignored","value":1})");
  ASSERT_TRUE(noise) << noise.error();
  EXPECT_TRUE(std::get<NoiseChange>(*noise).on);
  EXPECT_EQ(std::get<NoiseChange>(*noise).level, "loud");  // checked when applied
  EXPECT_FALSE(std::get<MuteChange>(*read_change(R"({"type":"mute","on":false})")).on);
  EXPECT_TRUE(std::get<AgcChange>(*read_change(R"({"on":true,"type":"agc"})")).on);
  EXPECT_EQ(std::get<SourceChange>(*read_change(R"({"type":"source","source":"mic"})")).source, "mic");
  // The smallest 32-bit integer is accepted, here from an already parsed json value.
  EXPECT_EQ(std::get<VolumeChange>(*core::read_json_value<AudioChange>(json{{"type", "volume"}, {"value", -2147483648LL}}))
                .value,
            -2147483648LL);
}

TEST(AudioChangeReader, RefusalsNameTheFault) {
  // Each refusal names the fault and the line and column where reading stopped. Variant names are
  // case-sensitive, and a float or an out-of-range integer is not an i32. A repeated field or type
  // is refused, and a non-object is reported as a sequence.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"type":"Volume","value":5})",
       "unknown variant `Volume`, expected one of `volume`, `mute`, `agc`, `noise`, `source` at line 1 column 16"},
      {R"({"type":"volume","value":2.5})", "invalid type: floating point `2.5`, expected i32 at line 1 column 28"},
      {R"({"type":"volume","value":2147483648})", "invalid value: integer `2147483648`, expected i32 at line 1 column 35"},
      {R"({"type":"volume"})", "missing field `value` at line 1 column 17"},
      {R"({"type":"volume","value":1,"value":2})", "duplicate field `value` at line 1 column 37"},
      {R"({"type":"mute","type":"mute","on":true})", "duplicate field `type` at line 1 column 22"},
      {R"({"value":1})", "missing field `type` at line 1 column 11"},
      {R"({"type":"agc","on":"yes"})", "invalid type: string \"yes\", expected a boolean at line 1 column 24"},
      {R"({"type":"noise","on":true})", "missing field `level` at line 1 column 26"},
      {R"({"type":"source","source":1})", "invalid type: integer `1`, expected a string at line 1 column 27"},
      {R"({"type":7})", "invalid type: integer `7`, expected a string at line 1 column 9"},
      {R"(["volume",5])", "invalid type: sequence, expected struct AudioChange at line 1 column 1"},
  };
  for (const auto& [text, error] : cases) {
    const auto read = read_change(text);
    ASSERT_FALSE(read) << text;
    EXPECT_EQ(read.error(), error) << text;
  }
}

TEST(LinkMedium, TheHostDecidesFirstThenTheOneUsableAddress) {
  struct Case {
    const char* host;
    json info;
    const char* medium;
  };
  const Case cases[] = {
      {"10.0.0.5", {{"wired_ip", "10.0.0.5"}, {"wireless_ip", "0.0.0.0"}}, "eth"},
      {"10.0.1.7", {{"wired_ip", "10.0.0.5"}, {"wireless_ip", "10.0.1.7"}}, "wifi"},
      {"10.0.0.9", {{"wired_ip", ""}, {"wireless_ip", "10.0.1.7"}}, "wifi"},
      {"10.0.0.9", {{"wired_ip", "10.0.0.5"}, {"wireless_ip", 7}}, "eth"},
      {"camera.local", {{"wired_ip", "10.0.0.5"}, {"wireless_ip", "10.0.1.7"}}, ""},
      {"10.0.0.5", {{"wired_ip", "0.0.0.0"}}, ""},
      {"10.0.0.5", json::array({"10.0.0.5"}), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(link_medium(c.host, &c.info), c.medium) << c.info.dump();
  // Without an info object there is no medium.
  EXPECT_EQ(link_medium("10.0.0.5", nullptr), "");
}

// Feeds the pieces in order to one search, as a page arriving in chunks would, and returns what it
// found.
std::optional<std::string> search(std::initializer_list<std::string_view> pieces) {
  MeasuringFileSearch found;
  for (const auto piece : pieces) found.add(piece);
  return found.path();
}

TEST(MeasuringFile, OnlyTheFirstAssetsPathUpToItsFirstScriptCounts) {
  EXPECT_EQ(search({R"(<script src="/assets/app.js"></script>)"}), "assets/app.js");
  // A path split across three pieces is still found.
  EXPECT_EQ(search({R"(<script src="/ass)", R"(ets/index-7f_3.)", R"(js">)"}), "assets/index-7f_3.js");
  // Only the first assets/ counts and the path runs to the first .js after it, so app.json still
  // yields app.js, while a stylesheet first, an .mjs file or no .js at all yields nothing.
  EXPECT_EQ(search({R"(<link href="/assets/a.css"><script src="/assets/app.js">)"}), std::nullopt);
  EXPECT_EQ(search({R"(<script src="/assets/app.json">)"}), "assets/app.js");
  EXPECT_EQ(search({R"(<script src="/assets/app.mjs">)"}), std::nullopt);
  EXPECT_EQ(search({"assets/", "x"}), std::nullopt);
  EXPECT_EQ(search({"no files here"}), std::nullopt);
}

TEST(MeasuringFile, OnlyTheFirstFourMebibytesAreSearched) {
  // The filler stops 11 bytes short of kLinkPageLimit, the length of "assets/a.js". The first
  // search's path therefore ends exactly at the limit, while the second, shifted by four blanks,
  // runs past it.
  const std::string filler(kLinkPageLimit - 11, ' ');
  MeasuringFileSearch within;
  within.add(filler);
  within.add("assets/a.js and more");
  // Reaching the limit ends the search, whether or not a path was found.
  EXPECT_TRUE(within.done());
  EXPECT_EQ(within.path(), "assets/a.js");
  MeasuringFileSearch past;
  past.add(filler);
  past.add("    assets/a.js");
  EXPECT_TRUE(past.done());
  EXPECT_EQ(past.path(), std::nullopt);
}

TEST(LinkDownload, TheFirstPieceStartsTheClockAndIsNotMeasured) {
  struct Case {
    std::vector<std::size_t> pieces;
    std::chrono::milliseconds elapsed;
    core::Result<double> rate;
  };
  // Case one traced: the first 1000 bytes only start the clock, and the two 500,000-byte pieces
  // over 500 ms give 1,000,000 / 0.5 = 2,000,000 bytes per second. Files of 150,000 bytes or less
  // in all are refused as too small, and zero elapsed time as too quick.
  const Case cases[] = {
      {{1000, 500'000, 500'000}, 500ms, 2'000'000.0},
      {{150'000}, 500ms, core::fail("The camera's file was too small to measure with.")},
      {{100'000, 50'000}, 500ms, core::fail("The camera's file was too small to measure with.")},
      {{300'000}, 500ms, core::fail("The measurement was too quick to read.")},
      {{1000, 300'000}, 0ms, core::fail("The measurement was too quick to read.")},
      {{}, 500ms, core::fail("The camera's file was too small to measure with.")},
  };
  for (const auto& c : cases) {
    const auto start = LinkClock::time_point(10s);
    LinkDownload download;
    // Every piece is handed a clock that returns the fixed start, so the time passed to finish
    // alone sets the elapsed time.
    for (const auto bytes : c.pieces) download.piece(bytes, [&] { return start; });
    EXPECT_EQ(download.finish(start + c.elapsed), c.rate) << c.pieces.size() << " pieces";
  }
}

TEST(LinkReading, RatesRoundToWholeMegabitsAndGigabitStartsAbove13MBps) {
  struct Case {
    double rate;
    std::uint32_t mbit;
    bool gigabit;
  };
  // Megabits are the rate times 8 divided by a million and rounded. 2,000,000 gives 16, 62,500
  // gives exactly 0.5 and rounds up to 1, and 62,499 falls to 0. Gigabit needs more than
  // 13,000,000 bytes per second, and a huge rate stops at the largest 32-bit value.
  for (const Case& c : {Case{2'000'000, 16, false}, Case{20'000'000, 160, true}, Case{13'000'000, 104, false},
                        Case{13'000'001, 104, true}, Case{62'500, 1, false}, Case{62'499, 0, false},
                        Case{1e18, 4294967295u, true}}) {
    const auto reading = link_reading("eth", c.rate);
    EXPECT_EQ(reading.mbitS, c.mbit) << c.rate;
    EXPECT_EQ(reading.gigabit, c.gigabit) << c.rate;
    EXPECT_EQ(reading.medium, "eth");
  }
}

}  // namespace
}  // namespace tavrin::camera

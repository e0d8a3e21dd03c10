// The pure rules of the stream reading: resolution texts, the bitrate range
// and the reading's JSON form.
#include "camera/readings_json.hpp"
#include "camera/record_range.hpp"
#include "camera/resolution_text.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace tavrin::camera {
namespace {

using nlohmann::json;

// The height is the digits between capital X and capital P, and the rate is the digits after P. A
// part that is missing, fractional, negative, over 32 bits or empty between the letters reads 0. A
// lowercase x loses the height, and a leading plus is accepted.
TEST(ResolutionText, HeightAndFrameRateAreReadAroundXAndP) {
  const std::pair<const char*, PictureFormat> cases[] = {
      {"1920X1080P30", {1080, 30}}, {"1920x1080P30", {0, 30}},     {"1920X1080", {0, 0}},
      {"X1080P", {1080, 0}},        {"1920X1080P29.97", {1080, 0}}, {"1920X1080P+25", {1080, 25}},
      {"3840X4294967295P60", {4294967295u, 60}}, {"3840X4294967296P60", {0, 60}}, {"3840X+P60", {0, 60}},
      {"3840X-5P60", {0, 60}},      {"", {0, 0}},                   {"P30X1080", {0, 0}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parse_resolution_text(text), expected) << text;
}

// Entries are found under media by width x height and must form an array. Non-objects and entries
// without a numeric fps_value are skipped, and the first entry within 0.01 of the rate decides.
// 29.97 misses 30, so 80.5 wins over the later 99. The first 50 entry has no bitrate_max, so
// 2160p50 gets none even though a later entry has one.
TEST(MaxRecordBitrate, TheFirstEntryWithinAHundredthOfTheRateDecides) {
  const json range = json::parse(R"({"media":{
      "1920x1080":[{"fps_value":29.97,"bitrate_max":40},"odd",{"bitrate_max":1},{"fps_value":"30"},
                   {"fps_value":30,"bitrate_max":80.5},{"fps_value":30,"bitrate_max":99},
                   {"fps_value":24,"bitrate_max":1e300}],
      "3840x2160":[{"fps_value":25.005,"bitrate_max":120}, {"fps_value":50}, {"fps_value":50,"bitrate_max":9},
                   {"fps_value":24,"bitrate_max":-1e300}],
      "1280x720":{"fps_value":25,"bitrate_max":9}}})");
  struct Case {
    std::uint32_t height, fps;
    std::optional<float> expected;
  };
  for (const Case& c : {Case{1080, 30, 80.5f}, Case{2160, 25, 120.0f}, Case{2160, 50, std::nullopt},
                        Case{720, 25, std::nullopt}, Case{1080, 60, std::nullopt}, Case{480, 30, std::nullopt},
                        Case{0, 0, std::nullopt},
                        // Beyond the float range: infinity of its sign.
                        Case{1080, 24, std::numeric_limits<float>::infinity()},
                        Case{2160, 24, -std::numeric_limits<float>::infinity()}}) {
    EXPECT_EQ(max_record_bitrate(range, c.height, c.fps), c.expected) << c.height << "p" << c.fps;
  }
  // A range that is not an object, or whose media is not an object, gives no bitrate.
  EXPECT_EQ(max_record_bitrate(json::array(), 1080, 30), std::nullopt);
  EXPECT_EQ(max_record_bitrate(json{{"media", json::array()}}, 1080, 30), std::nullopt);
}

// Each bitrate is written with the fewest decimal digits that read back to the same 32-bit float,
// always with a decimal point, so 0.1f is 0.1 and 50 is 50.0. An infinite bitrate becomes null.
TEST(StreamStateJson, BitratesAreWrittenAsTheShortest32BitDecimal) {
  CameraStreamState state{"ndi", 1080, 30, "1920X1080P30", 2160, 25, "3840X2160P25", 50, 0.1f, "h265"};
  EXPECT_EQ(to_json(state).dump(),
            R"({"output":"ndi","height":1080,"fps":30,"resolution":"1920X1080P30","recordHeight":2160,)"
            R"("recordFps":25,"recordResolution":"3840X2160P25","recordBitrate":50.0,"recordMaxBitrate":0.1,)"
            R"("recordEncoder":"h265"})");
  state.recordBitrate = std::numeric_limits<float>::infinity();
  // 16777216 is written out in full with .0 rather than in exponent form.
  state.recordMaxBitrate = 16777216;
  const json written = json::parse(to_json(state).dump());
  EXPECT_EQ(written["recordBitrate"], nullptr);
  EXPECT_EQ(to_json(state)["recordMaxBitrate"].dump(), "16777216.0");
}

}  // namespace
}  // namespace tavrin::camera

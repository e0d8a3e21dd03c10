// The stream change as the page and the control port give it, and the
// checks of its values that need no camera.
#include "camera/stream_change.hpp"
#include "camera/stream_settings_put.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tavrin::camera {
namespace {

using nlohmann::json;

// Every case is read both from text and from a parsed value, and the two results must agree. Keys
// the tag does not use, like height on frameRate or value on recordMatch, are skipped, and
// recordBest and recordMatchAll take no fields. 4294967295 still fits the frame rate.
TEST(StreamChangeReader, EachTagReadsItsFieldsInAnyOrderAndSkipsOtherKeys) {
  const std::pair<const char*, StreamChange> cases[] = {
      {R"({"type":"output","value":"NDI"})", StreamOutputChange{"NDI"}},
      {R"({"value":2160,"type":"height"})", StreamHeightChange{2160}},
      {R"({"type":"frameRate","value":4294967295,"height":"x"})", StreamFrameRateChange{4294967295u}},
      {R"({"type":"recordQuality","height":1080})", RecordQualityChange{1080}},
      {R"({"type":"recordBest","value":[1,2]})", RecordBestChange{}},
      {R"({"type":"recordMatchAll"})", RecordMatchAllChange{}},
      {R"({"height":0,"type":"recordMatch","value":"ignored"})", RecordMatchChange{0}},
      {R"({"type":"recordCodec","value":"av1"})", RecordCodecChange{"av1"}},
  };
  for (const auto& [text, expected] : cases) {
    const auto read = core::read_json_text<StreamChange>(text);
    ASSERT_TRUE(read) << text << ": " << read.error();
    EXPECT_EQ(*read, expected) << text;
    EXPECT_EQ(deserialize_stream_change(json::parse(text)), read) << text;
  }
}

// A negative or too large number is an invalid value, while 1080.0, a quoted number, null or an
// array in place of the object is an invalid type. An unknown tag lists all eight tags, and a
// repeated key is refused, the tag included.
TEST(StreamChangeReader, AChangeThatDoesNotFitIsRefusedWhole) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"type":"width","value":1})",
       "unknown variant `width`, expected one of `output`, `height`, `frameRate`, `recordQuality`, `recordBest`, "
       "`recordMatchAll`, `recordMatch`, `recordCodec`"},
      {R"({"value":1080})", "missing field `type`"},
      {R"({"type":"height"})", "missing field `value`"},
      {R"({"type":"recordQuality","value":1080})", "missing field `height`"},
      {R"({"type":"height","value":-1})", "invalid value"},
      {R"({"type":"height","value":1080.0})", "invalid type"},
      {R"({"type":"frameRate","value":4294967296})", "invalid value"},
      {R"({"type":"height","value":"1080"})", "invalid type"},
      {R"({"type":"output","value":null})", "invalid type"},
      {R"({"type":"recordMatch","height":1080,"height":2160})", "duplicate field `height`"},
      {R"({"type":"output","type":"height","value":1})", "duplicate field `type`"},
      {R"(["height",1080])", "invalid type"},
  };
  for (const auto& [text, expected] : cases) {
    const auto read = core::read_json_text<StreamChange>(text);
    ASSERT_FALSE(read) << text;
    // The expected text need only appear somewhere within the error.
    EXPECT_NE(read.error().find(expected), std::string::npos) << text << ": " << read.error();
  }
}

// Heights 720, 1080 and 2160 give widths 1280, 1920 and 3840 in the resolution text. The height is
// checked before the rate, so 1440 at 24 reports the height, while 1080 at 24 reports the rate.
TEST(StreamChangeChecks, SizesAndRatesTheCameraSends) {
  const std::tuple<std::uint32_t, std::uint32_t, core::Result<std::string>> cases[] = {
      {1080, 50, "1920X1080P50"},
      {720, 25, "1280X720P25"},
      {2160, 60, "3840X2160P60"},
      {1440, 30, core::fail("The camera has no 1440p output; it sends 720, 1080 or 2160.")},
      {1440, 24, core::fail("The camera has no 1440p output; it sends 720, 1080 or 2160.")},
      {1080, 24, core::fail("The camera takes 25, 30, 48, 50 or 60 frames a second, not 24.")},
      {0, 30, core::fail("The camera has no 0p output; it sends 720, 1080 or 2160.")},
  };
  for (const auto& [height, fps, expected] : cases) EXPECT_EQ(check_frame_rate(height, fps), expected) << height;
  // Output names must match exactly and in lower case; capitals, padding, empty and unknown names
  // all fail.
  for (const char* name : {"ndi", "rtsp", "srt", "off"}) EXPECT_TRUE(is_stream_output_name(name)) << name;
  for (const char* name : {"NDI", "Off", "", "ndi ", "hdmi"}) EXPECT_FALSE(is_stream_output_name(name)) << name;
}

}  // namespace
}  // namespace tavrin::camera

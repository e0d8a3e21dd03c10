#include "ndi/record/recorder_output.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin::ndi {
namespace {

using Messages = std::vector<RecorderMessage>;

struct TagCase {
  const char* output;
  Messages expected;
};

// Each case's output fed in one read.
TEST(RecorderOutput, ReadsTheFiveElementsAndNothingElse) {
  const std::vector<TagCase> cases = {
      {R"(<record_started filename="C:\rec\a&amp;b.mov" frame_rate_n="30000" frame_rate_d="1001" xres="1920" yres="1080"/>)",
       {RecordStarted{"C:\\rec\\a&b.mov", 30000, 1001, 1920, 1080}}},
      {R"(<record_started/>)", {RecordStarted{}}},
      {R"(<record_started frame_rate_n="-5" frame_rate_d="+2" xres="-7" yres="99999999999" filename=""/>)",
       {RecordStarted{"", 0, 2, -7, 2147483647}}},
      {R"(<record_started xres="12px" yres="+-3" frame_rate_n=" 5"/>)", {RecordStarted{}}},
      {R"(<record_started xres="1" xres="2"/>)", {RecordStarted{.width = 1}}},
      {R"(<recording no_frames="9" vu_dB="-20.5"/>)", {RecordingProgress{true}}},
      {R"(<recording vu_dB="-inf"/>)", {RecordingProgress{true}}},
      {R"(<recording vu_dB="+3"/>)", {RecordingProgress{true}}},
      {R"(<recording vu_dB=""/>)", {RecordingProgress{false}}},
      {R"(<recording vu_dB="loud"/>)", {RecordingProgress{false}}},
      {R"(<recording/>)", {RecordingProgress{false}}},
      {R"(<record_stopped no_frames="1234"/>)", {RecordStopped{1234}}},
      {R"(<record_stopped no_frames="-1"/>)", {RecordStopped{0}}},
      {R"(<record_warning warning="slow &lt;disk&gt;"/>)", {RecordWarning{"slow <disk>"}}},
      {R"(<record_warning/>)", {RecordWarning{"Unknown recording warning"}}},
      {R"(<record_error/>)", {RecordError{"Unknown recording error"}}},
      {R"(<record_error error=""/>)", {RecordError{""}}},
      {R"(<record_error error="&quot;x&apos; &amp;lt;"/>)", {RecordError{"\"x' &lt;"}}},
      // Names compared exactly; closing tags, declarations and comments yield nothing.
      {R"(<?xml version="1.0"?><Recording/></record_started><!-- record_error --><record_errors error="x"/>)", {}},
      // An attribute name runs back to the last blank or slash; an empty one is skipped.
      {R"(<record_error ="a" /error="b"/>)", {RecordError{"b"}}},
      {"<record_error\terror=\"tab\"/>", {RecordError{"tab"}}},
      // A value without its closing quote ends the attributes found so far.
      {R"(<record_error error="open/>)", {RecordError{"Unknown recording error"}}},
      // A ">" inside a value ends the tag; the rest is text outside tags.
      {R"(<record_started xres="640" filename="a>b.mov" yres="480"/><record_stopped no_frames="3"/>)",
       {RecordStarted{.width = 640}, RecordStopped{3}}},
      {"garbage < not a tag > more\n<record_stopped no_frames=\"1\"/>trailing", {RecordStopped{1}}},
  };
  for (const auto& c : cases) {
    RecorderOutputScanner scanner;
    EXPECT_EQ(scanner.take(c.output), c.expected) << c.output;
  }
}

TEST(RecorderOutput, AnElementSplitAcrossReadsIsReadOnceWhenComplete) {
  RecorderOutputScanner scanner;
  EXPECT_EQ(scanner.take("text <recor"), Messages{});
  EXPECT_EQ(scanner.pending(), std::string_view("<recor").size());
  EXPECT_EQ(scanner.take(R"(d_stopped no_frames="7"/><reco)"), Messages{RecordStopped{7}});
  EXPECT_EQ(scanner.take(R"(rding vu_dB="-1"/>)"), Messages{RecordingProgress{true}});
  EXPECT_EQ(scanner.pending(), 0u);
}

TEST(RecorderOutput, InvalidBytesAreReplacedPerRead) {
  RecorderOutputScanner scanner;
  // The two halves of "é" arrive in different reads: each is replaced.
  EXPECT_EQ(scanner.take("<record_error error=\"a\xC3"), Messages{});
  EXPECT_EQ(scanner.take("\xA9\"/>"), (Messages{RecordError{"a\xEF\xBF\xBD\xEF\xBF\xBD"}}));
}

TEST(RecorderOutput, APartialTagPastTheLimitIsDropped) {
  RecorderOutputScanner scanner;
  const std::string endless = "<record_error error=\"" + std::string(RecorderOutputScanner::kMaxPending, 'x');
  EXPECT_EQ(scanner.take(endless), Messages{});
  EXPECT_EQ(scanner.pending(), 0u);
  EXPECT_EQ(scanner.take("\"/><record_stopped no_frames=\"2\"/>"), Messages{RecordStopped{2}});
}

}  // namespace
}  // namespace tavrin::ndi

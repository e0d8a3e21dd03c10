/*
 * Checks the show writer: show_file_from_desk builds a ShowFile from a Desk plus a save time and
 * app version, and serialize_show_file turns that into text. rich_show_desk fills every record and
 * puts passwords and hard-to-escape text in it, and written runs both steps with fixed arguments.
 * The tests compare the output with the helper's re-dump of the same files and look for text that
 * must be absent or present. They also read the output back through parse_show_file to confirm a
 * round trip.
 */
#include "desk/show_file_write.hpp"

#include "desk/show_convert.hpp"
#include "desk/show_file_read.hpp"
#include "support/test_support.hpp"
#include "support/text_files.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavrin::desk {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A desk that fills every record, with passwords everywhere and text that
// needs escaping.
Desk rich_show_desk() {
  Desk desk;
  ChannelConfig& c = desk.channels[1];
  // Quotes, a backslash, a slash, non-ASCII letters, a tab, a newline and control bytes each need
  // care when escaped.
  c.name = "Wide \"left\" \\ / caméra 東京 \t\n\x01\x1f end";
  c.host = "10.0.0.9";
  c.port = 49152;
  c.isEnabled = true;
  c.recordArmed = true;
  c.protocolKind = ProtocolKind::PanasonicHcRop;
  c.viscaTransport = ViscaTransport::RawUDP;
  c.username = " operator ";
  c.password = "channel-secret";
  c.ndiSource = "HOST (CAM 2)";
  c.tallyKey = "Input 2";
  c.midiBinding = MidiBinding{MidiBindingKind::ControlChange, 3, 64};
  // Negative and multi-digit keys make text order and numeric order differ in the written maps.
  c.presetTracking = {{10, true}, {2, false}, {-1, true}};
  c.presetFocus = {{1, -20}, {10, 5}, {2, 7}};
  c.presetAdvancedTracking = {{3, {true, 1, 2, 0}}};
  c.presetStored = {10, 2, 1};
  c.presetExposure = {{16, {true, 30, 1600, 9, false, 1}}};
  c.expRecallEnabled = true;
  // Spaces only, so this username must be left out of the show.
  desk.channels[2].username = "   ";
  desk.channels[2].tallyKey = "";
  desk.channels[3].protocolKind = ProtocolKind::GenericVisca;
  desk.channels[3].password = "other-secret";
  desk.viewMode = "ndiGrid2";
  desk.speeds = {24, 1, 7};
  desk.tally = {TallyKind::Obs, "obs.local", 4455, "tally-secret"};
  desk.midiMap.bindings = {{"zoomIn", {MidiBindingKind::Note, 0, 60}}, {"Zoom", {MidiBindingKind::Note, 1, 61}}};
  // The control settings, and their port 9999, must never reach the show text.
  desk.control = {false, 9999};
  CameraSettings settings;
  settings.iso = 800;
  settings.hue = -3;
  desk.cameraState = CameraState{"2025-03-01T18:04:09Z", {{2, "CAM 2", settings}}};
  desk.presetTrackingDelay = 1.5;
  return desk;
}

std::string written(const Desk& desk) {
  return serialize_show_file(show_file_from_desk(desk, "2025-03-01T18:04:09Z", "0.8.6"));
}

TEST(SerializeShowFile, IsWhatPythonWritesWithSortedKeys) {
  test::TempDir dir;
  const std::vector<std::string> texts = {written(rich_show_desk()), written(Desk{})};
  std::vector<std::filesystem::path> paths;
  for (const auto& text : texts) {
    // Each text goes to its own file, named by its index, so the helper can read all of them.
    paths.push_back(dir.path() / ("show" + std::to_string(paths.size()) + ".qx"));
    test::write_text_file(paths.back(), text);
    EXPECT_EQ(text.front(), '{');
    EXPECT_EQ(text.back(), '}');
  }
  // The helper's output for the files must equal the texts exactly, so the writer's indentation,
  // key order and escaping have to match it byte for byte.
  EXPECT_EQ(test::python_json_dumps(paths, true), texts);
}

TEST(SerializeShowFile, CarriesNoPasswordsAndNoControlPort) {
  const std::string text = written(rich_show_desk());
  // The lowercase recordArmed and expRecallEnabled differ by case from the isRecordArmed and
  // isExpRecallEnabled keys the show does write, so only the desk's own names are caught.
  for (const char* absent : {"password", "secret", "\"control\"", "9999", "recordArmed\"", "expRecallEnabled\""})
    EXPECT_THAT(text, Not(HasSubstr(absent))) << absent;
}

TEST(SerializeShowFile, PresetNumbersAreSortedAsText) {
  const std::string text = written(rich_show_desk());
  // Map keys sort as strings, so 10 comes before 2 and -1 before 10, while the set, written as an
  // array, keeps numeric order.
  EXPECT_THAT(text, HasSubstr("\"presetFocus\": {\n        \"1\": -20,\n        \"10\": 5,\n        \"2\": 7\n      }"));
  EXPECT_THAT(text, HasSubstr("\"presetTracking\": {\n        \"-1\": true,\n        \"10\": true,\n        \"2\": false"));
  EXPECT_THAT(text, HasSubstr("\"presetStored\": [\n        1,\n        2,\n        10\n      ]"));
}

TEST(SerializeShowFile, LeavesOutWhatTheDeskDoesNotHold) {
  const ShowFile show = show_file_from_desk(rich_show_desk(), "t", "v");
  EXPECT_EQ(show.channels[1].username, " operator ");
  EXPECT_EQ(show.channels[2].username, std::nullopt);  // only spaces
  EXPECT_EQ(show.channels[2].tallyKey, "");
  EXPECT_EQ(show.channels[3].protocolKind, ProtocolKind::GenericVisca);

  // An empty desk writes no optional records and no null anywhere, because absent values are left
  // out rather than written as null.
  const std::string plain = written(Desk{});
  for (const char* absent : {"cameraState", "tallyKey", "midiBinding", "username", "ndiSource", "presetTracking\"",
                             "presetFocus", "presetAdvancedTracking", "presetStored", "presetExposure", "null"})
    EXPECT_THAT(plain, Not(HasSubstr(absent))) << absent;
  // These defaults are always written: both flags false, the default protocol kind and transport,
  // an empty bindings map, a delay of 1.0 and version 1.
  for (const char* present : {"\"isRecordArmed\": false", "\"isExpRecallEnabled\": false",
                              "\"protocolKind\": \"obsbotTail2\"", "\"viscaTransport\": \"encapsulatedUDP\"",
                              "\"midiMap\": {\n    \"bindings\": {}\n  }", "\"presetTrackingDelay\": 1.0",
                              "\"version\": 1"})
    EXPECT_THAT(plain, HasSubstr(present)) << present;
}

TEST(SerializeShowFile, ReadsBackToTheSameShowAndText) {
  const ShowFile show = show_file_from_desk(rich_show_desk(), "2025-03-01T18:04:09Z", "0.8.6");
  const std::string text = serialize_show_file(show);
  auto read = parse_show_file(text);
  ASSERT_TRUE(read) << read.error();
  // Parsing gives back the same ShowFile, and writing that again gives the same text, so nothing
  // is lost or reordered.
  EXPECT_EQ(*read, show);
  EXPECT_EQ(serialize_show_file(*read), text);
  // A fractional delay keeps its digits rather than being rounded to the default's form.
  EXPECT_THAT(text, HasSubstr("\"presetTrackingDelay\": 1.5"));
}

}  // namespace
}  // namespace tavrin::desk

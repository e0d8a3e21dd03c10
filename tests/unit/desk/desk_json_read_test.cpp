/*
 * Checks deserialize_desk, which turns JSON text into a Desk or an error message, by feeding it
 * literal texts and checking either the fields or the message that come back. The helper read
 * expects success and read_error expects failure, so each test states its expectation just by
 * which helper it calls. Several cases pass the result through normalize_desk_channels, so they
 * test reading and normalizing together. One case writes a read desk with serialize_desk, reads
 * that text again and checks that writing it a second time gives the same bytes.
 */
#include "desk/desk_json_read.hpp"

#include "desk/desk_json_write.hpp"
#include "desk/normalize.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavrin::desk {
namespace {

using ::testing::AllOf;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;

const std::string kBom = "\xEF\xBB\xBF";

// Records a test failure carrying the error text when parsing fails. It then returns an empty
// Desk, so the caller's later checks fail on values instead of dereferencing a missing result.
Desk read(const std::string& text) {
  auto desk = deserialize_desk(text);
  EXPECT_TRUE(desk) << desk.error();
  return desk ? *desk : Desk{};
}

// The inverse of read: it fails the test and shows the input when parsing succeeds. In that case
// it returns an empty string, so any message matcher applied to the result fails as well.
std::string read_error(const std::string& text) {
  auto desk = deserialize_desk(text);
  EXPECT_FALSE(desk) << text;
  return desk ? std::string() : desk.error();
}

TEST(DeserializeDesk, ChannelsInAnyOrderAfterTwoByteOrderMarks) {
  std::string text = kBom + kBom + R"({"channels":[)";
  // Ids run 8 down to 1 and then 9. After normalization the slots hold ids 1 to 8 in order, and id
  // 9, outside the slot range, is dropped together with its name.
  for (int id = 8; id >= 1; --id) text += R"({"id":)" + std::to_string(id) + "},";
  text += R"({"id":9,"name":"nine"}],"speeds":{"pan":30,"tilt":30,"zoom":30}})";
  const Desk desk = normalize_desk_channels(read(text));
  for (std::uint64_t slot = 0; slot < 8; ++slot) {
    EXPECT_EQ(desk.channels[slot].id, slot + 1);
    EXPECT_EQ(desk.channels[slot].name, "CAM 1");  // a missing name is the default record's
  }
  // Each speed of 30 is clamped per axis by normalization: pan to 24, tilt to 23 and zoom to 7.
  EXPECT_EQ(desk.speeds, (Speeds{24, 23, 7}));
}

TEST(DeserializeDesk, MissingKeysTakeTheDefaults) {
  EXPECT_EQ(read("{}"), desk_default());
  // A one-element speeds array fills pan by position and leaves tilt and zoom at their defaults of
  // 10 and 4.
  EXPECT_EQ(read(R"({"speeds":[20]})").speeds, (Speeds{20, 10, 4}));
  // Id 5 has no name, so it keeps the default record's CAM 1 even after reading. The empty name of
  // id 6 becomes CAM 6 only once normalize_desk_channels runs.
  const Desk desk = read(R"({"channels":[{"id":5},{"id":6,"name":""}],"tally":{"host":"h"}})");
  EXPECT_EQ(desk.channels[0].name, "CAM 1");
  EXPECT_EQ(desk.channels[0].port, 52381);
  // The tally object gives only host, so kind, port and password take None, 8099 and an empty
  // string.
  EXPECT_EQ(desk.tally, (TallyConfig{TallyKind::None, "h", 8099, ""}));
  EXPECT_EQ(normalize_desk_channels(desk).channels[5].name, "CAM 6");
}

TEST(DeserializeDesk, ReadsEveryField) {
  const Desk desk = read(R"json({
    "channels": [{
      "id": 2, "name": "Wide", "host": "10.0.0.9", "port": 5678, "isEnabled": true, "recordArmed": true,
      "protocolKind": "canonCinemaEOS", "viscaTransport": {"rawTCP": null}, "username": "op",
      "password": "plain", "ndiSource": "CAM (Wide)", "tallyKey": "3",
      "midiBinding": {"kind": "controlChange", "channel": 15, "number": 255},
      "presetTracking": {"1": true, "-4": false, "-0": true},
      "presetFocus": {"1": 5, "1": 7},
      "presetAdvancedTracking": {"2": [true, 1, 2, 3]},
      "presetStored": [3, 1, 3],
      "presetExposure": {"16": {"exposureAuto": false, "shutterCode": 30, "iso": 800,
                                "exposureCompensation": 9, "backlight": true, "flicker": 2}},
      "expRecallEnabled": true,
      "somethingNew": {"nested": [1, {"deep": null}]}
    }],
    "viewMode": "ndi",
    "tally": {"kind": "vMix", "host": "mixer", "port": 8099, "password": "t"},
    "midiMap": {"bindings": {"zoomIn": {"kind": "note", "channel": 0, "number": 1},
                             "zoomIn": {"kind": "note", "channel": 2, "number": 3}}},
    "control": {"enabled": false, "port": 9000},
    "cameraState": {"takenAt": "2025-03-01T18:04:09Z", "cameras": [{"id": 2, "name": "Wide", "settings": {
      "exposureAuto": true, "shutterCode": 1, "iso": 2, "exposureCompensation": 3, "backlight": false,
      "flicker": 4, "wbMode": 5, "colorTemperature": 5600, "redGain": 6, "blueGain": 7, "focusAuto": true,
      "focusPosition": 8, "imageStyle": 9, "brightness": 10, "contrast": 11, "saturation": 12,
      "sharpness": 13, "hue": -14}}]},
    "presetTrackingDelay": 2
  })json");
  // The unknown key somethingNew, with its nested array and object, does not stop the read.
  const ChannelConfig& c = desk.channels.at(0);
  EXPECT_EQ(c.id, 2u);
  // The protocolKind string in the text is read as GenericVisca, and the writer below spells it
  // genericVisca.
  EXPECT_EQ(c.protocolKind, ProtocolKind::GenericVisca);
  EXPECT_EQ(c.viscaTransport, ViscaTransport::RawTCP);
  EXPECT_EQ(c.password, "plain");
  EXPECT_EQ(c.tallyKey, "3");
  EXPECT_EQ(c.midiBinding, (MidiBinding{MidiBindingKind::ControlChange, 15, 255}));
  // Keys parse as signed integers. "-0" lands on 0, and map ordering puts -4 first.
  EXPECT_EQ(c.presetTracking, (std::map<std::int32_t, bool>{{-4, false}, {0, true}, {1, true}}));
  // The key "1" appears twice, and the later value, 7, is the one kept.
  EXPECT_EQ(c.presetFocus, (std::map<std::int32_t, std::int32_t>{{1, 7}}));
  // The array [true, 1, 2, 3] fills PresetAdvancedTracking by field position.
  EXPECT_EQ(c.presetAdvancedTracking.at(2), (PresetAdvancedTracking{true, 1, 2, 3}));
  // The array [3, 1, 3] collapses into the set {1, 3}.
  EXPECT_EQ(c.presetStored, (std::set<std::int32_t>{1, 3}));
  EXPECT_EQ(c.presetExposure.at(16), (PresetExposure{false, 30, 800, 9, true, 2}));
  EXPECT_TRUE(c.expRecallEnabled);
  EXPECT_EQ(desk.viewMode, "ndi");
  // Of the two zoomIn bindings, the later one is kept.
  EXPECT_EQ(desk.midiMap.bindings.at("zoomIn"), (MidiBinding{MidiBindingKind::Note, 2, 3}));
  EXPECT_EQ(desk.control, (ControlConfig{false, 9000}));
  ASSERT_TRUE(desk.cameraState);
  const CameraSettings& s = desk.cameraState->cameras.at(0).settings;
  // The settings text has no rbRed or rbBlue, so both take the default 18.
  EXPECT_EQ(s.rbRed, 18);
  EXPECT_EQ(s.rbBlue, 18);
  EXPECT_EQ(s.hue, -14);
  EXPECT_EQ(desk.presetTrackingDelay, 2.0);

  // Writing must give the canonical forms, such as a sorted set and 2.0 for the delay.
  const std::string written = serialize_desk(desk);
  EXPECT_THAT(written, HasSubstr(R"("protocolKind":"genericVisca")"));
  EXPECT_THAT(written, HasSubstr(R"("presetStored":[1,3])"));
  EXPECT_THAT(written, HasSubstr(R"("presetTrackingDelay":2.0})"));
  EXPECT_EQ(serialize_desk(read(written)), written);
}

TEST(DeserializeDesk, NullReadsAsAbsentOnlyWhereAllowed) {
  Desk desk = read(R"({"cameraState":null,"channels":[{"tallyKey":null,"midiBinding":null}]})");
  EXPECT_FALSE(desk.cameraState);
  EXPECT_FALSE(desk.channels[0].tallyKey);
  // Null stands for absent for the optional cameraState, tallyKey and midiBinding. For each of
  // these required sections, null is an error.
  for (const char* key : {"channels", "tally", "viewMode", "presetTrackingDelay", "speeds"})
    read_error(std::string(R"({")") + key + R"(":null})");
}

TEST(DeserializeDesk, ErrorsNameTheProblemAndEndWithThePlace) {
  // Preset map keys must be plain decimal integers. Leading zeros, a leading space, a decimal
  // point and an empty key are refused, and 3000000000 does not fit a 32-bit signed key. Numbers
  // are checked against their field types: 12.0 for an i32, 65536 for a u16 port, 256 for a MIDI
  // channel. A settings array is checked against its 20 fields, and a speeds array against its
  // three.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"speeds":{"pan":1,"pan":2}})", "duplicate field `pan`"},
      {R"({"channels":[{"presetFocus":{"01":5}}]})", "key to be a number"},
      {R"({"channels":[{"presetFocus":{"-01":5}}]})", "key to be a number"},
      {R"({"channels":[{"presetFocus":{" 1":5}}]})", "key to be a number"},
      {R"({"channels":[{"presetFocus":{"1.0":5}}]})", "key to be a number"},
      {R"({"channels":[{"presetFocus":{"":5}}]})", "key to be a number"},
      {R"({"channels":[{"presetFocus":{"3000000000":5}}]})", "3000000000"},
      {R"({"channels":[{"protocolKind":"GenericVisca"}]})",
       "unknown variant `GenericVisca`, expected one of `obsbotTail2`, `canonCinemaEOS`, `genericVisca`, "
       "`panasonicAW`, `katoVision`, `onvif`, `obsbotTailAir`, `panasonicHcRop`"},
      {R"({"tally":{"kind":"vmix"}})", "`none`, `relvo`, `vMix`, `obs`, `atem`"},
      {R"({"speeds":{"pan":12.0}})", "i32"},
      {R"({"speeds":{"pan":3000000000}})", "3000000000"},
      {R"({"channels":[{"port":65536}]})", "u16"},
      {R"({"channels":[{"midiBinding":{"kind":"note","channel":1}}]})", "missing field `number`"},
      {R"({"channels":[{"midiBinding":{"kind":"note","channel":256,"number":1}}]})", "256"},
      {R"({"cameraState":{"takenAt":"t","cameras":[{"id":1,"name":"n","settings":[true]}]}})", "20"},
      {R"({"presetTrackingDelay":1e400})", "out of range"},
      {R"({"presetTrackingDelay":"1"})", "f64"},
      {R"({"speeds":[1,2,3,4]})", "trailing characters"},
      {R"({} x)", "trailing characters"},
      {R"({"channels":{}})", "sequence"},
      {R"({"channels":[{"name":5}]})", "string"},
      {R"({"channels":[{"isEnabled":1}]})", "bool"},
      {R"({"speeds":"fast"})", "Speeds"},
  };
  // Every message must contain its expected fragment and end with the line and column where
  // reading stopped.
  for (const auto& [text, names] : cases)
    EXPECT_THAT(read_error(text), AllOf(HasSubstr(names), ContainsRegex(" at line [0-9]+ column [0-9]+$"))) << text;
}

TEST(DeserializeDesk, CameraSettingsNeedAllButTheRbGains) {
  const std::string all_but_hue = R"({"exposureAuto":true,"shutterCode":1,"iso":2,"exposureCompensation":3,)"
                                  R"("backlight":false,"flicker":4,"wbMode":5,"colorTemperature":5600,"redGain":6,)"
                                  R"("blueGain":7,"focusAuto":true,"focusPosition":8,"imageStyle":9,"brightness":10,)"
                                  R"("contrast":11,"saturation":12,"sharpness":13})";
  // Every settings field except rbRed and rbBlue is required. Leaving out only hue fails, and the
  // message names it.
  EXPECT_THAT(read_error(R"({"cameraState":{"takenAt":"t","cameras":[{"id":1,"name":"n","settings":)" +
                         all_but_hue + "}]}}"),
              HasSubstr("missing field `hue`"));
}

TEST(DeserializeDesk, RefusesWhatIsNotOneJsonDocument) {
  // Neither the empty text nor kBom alone holds a document, so both fail.
  read_error("");
  read_error(kBom);
  // The raw bytes are placed in a value, in an array under an unknown key, and where a key should
  // be. Each case fails with a position at the end of the message.
  for (const std::string bad : {"{\"viewMode\":\"\xff\"}", "{\"unknown\":[\"\xc3\"]}", "{\xff}"})
    EXPECT_THAT(read_error(bad), ContainsRegex(" at line [0-9]+ column [0-9]+$"));
}

TEST(DeserializeDesk, NestingStopsAt128Levels) {
  const auto nested = [](std::size_t levels) {  // the desk's own object is the first level
    return R"({"unknown":)" + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
  };
  // nested(127) builds the outer object plus 126 arrays, which still reads. One more level reaches
  // the limit.
  read(nested(127));
  EXPECT_THAT(read_error(nested(128)), HasSubstr("recursion limit"));
}

}  // namespace
}  // namespace tavrin::desk

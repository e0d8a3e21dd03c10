/*
 * Checks that parse_show_file turns show JSON text into a ShowFile, covering required and optional
 * top-level keys, keys in any order, skipped unknown keys, channel records given as objects or
 * arrays, enumeration names, preset maps keyed by number text, and error wording. Every error must
 * end with a line and column. The helpers build each document from one template and send every
 * parse through read_show or show_read_error. Those two record a test failure when the parse
 * result is not the expected kind, so the tests themselves only compare values.
 */
#include "desk/show_file_read.hpp"

#include "desk/show_convert.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavrin::desk {
namespace {

using ::testing::AllOf;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;

// A show with the required keys only; `channels` and `extra` (members added at
// the end of the document) vary.
std::string show_text(const std::string& channels = "[]", const std::string& extra = "") {
  // The two raw strings join around the arguments, so extra lands after viewMode and just before
  // the closing brace; it must begin with a comma to keep the object valid.
  return R"({"version":1,"savedAt":"2025-03-01T18:04:09Z","appVersion":"0.8.6","channels":)" + channels +
         R"(,"tally":{"kind":"none","host":"","port":8099},"viewMode":"four")" + extra + "}";
}

ShowFile read_show(const std::string& text) {
  auto show = parse_show_file(text);
  EXPECT_TRUE(show) << show.error();
  // On failure an empty ShowFile is returned, so the caller's checks still run and fail on their
  // own instead of dereferencing an empty result.
  return show ? *show : ShowFile{};
}

std::string show_read_error(const std::string& text) {
  auto show = parse_show_file(text);
  EXPECT_FALSE(show) << text;
  // A document that parsed yields an empty string here, so any HasSubstr check on it fails as well
  // as the EXPECT_FALSE.
  return show ? std::string() : show.error();
}

ShowChannel read_channel(const std::string& channel) {
  const ShowFile show = read_show(show_text("[" + channel + "]"));
  EXPECT_EQ(show.channels.size(), 1u);
  // The empty guard keeps a failed parse, which came back as a default ShowFile, from indexing an
  // empty vector.
  return show.channels.empty() ? ShowChannel{} : show.channels[0];
}

TEST(ParseShowFile, RequiredKeysOnlyLeaveTheOptionalOnesAbsent) {
  const ShowFile show = read_show(show_text());
  EXPECT_EQ(show.version, 1u);
  EXPECT_EQ(show.savedAt, "2025-03-01T18:04:09Z");
  EXPECT_EQ(show.appVersion, "0.8.6");
  EXPECT_TRUE(show.channels.empty());
  EXPECT_EQ(show.tally, (ShowTally{TallyKind::None, "", 8099}));
  EXPECT_EQ(show.viewMode, "four");
  EXPECT_FALSE(show.midiMap);
  EXPECT_FALSE(show.speeds);
  EXPECT_FALSE(show.cameraState);
  EXPECT_FALSE(show.presetTrackingDelay);
  // An explicit null for each optional key must read exactly like leaving the key out.
  EXPECT_EQ(read_show(show_text("[]", R"(,"midiMap":null,"speeds":null,"cameraState":null,"presetTrackingDelay":null)")),
            show);
}

TEST(ParseShowFile, KeysInAnyOrderWithUnknownKeysAtEveryLevel) {
  const std::string ordered = show_text(
      R"([{"id":2,"name":"B","host":"h","port":1,"isEnabled":true,"midiBinding":{"kind":"note","channel":1,"number":2}}])",
      R"(,"speeds":{"pan":1,"tilt":2,"zoom":3},"midiMap":{"bindings":{"k":{"kind":"controlChange","channel":0,"number":7}}})");
  // Holds the same values as ordered, with keys shuffled at every level. It adds unknown members,
  // including a repeated unknown x at the top, and channel keys the show does not use; the reader
  // must skip all of them without error.
  const std::string shuffled =
      R"({"x":[1,{"y":null}],"viewMode":"four","speeds":{"zoom":3,"q":{},"tilt":2,"pan":1},)"
      R"("channels":[{"midiBinding":{"number":2,"z":0,"channel":1,"kind":"note"},"isEnabled":true,"port":1,)"
      R"("host":"h","name":"B","id":2,"password":"secret","recordArmed":true,"expRecallEnabled":true}],)"
      R"("midiMap":{"other":1,"bindings":{"k":{"kind":"controlChange","channel":0,"number":7}}},)"
      R"("tally":{"port":8099,"extra":"e","host":"","kind":"none"},"appVersion":"0.8.6",)"
      R"("savedAt":"2025-03-01T18:04:09Z","version":1,"x":2})";
  EXPECT_EQ(read_show(shuffled), read_show(ordered));
}

TEST(ParseShowFile, ChannelValuesAndTheirDefaultsOnTheDesk) {
  // A password key in a show channel is skipped; desk.json's names of the
  // armed and recall flags mean nothing in a show.
  const ShowChannel plain = read_channel(
      R"({"id":3,"name":"   ","host":"10.0.0.3","port":52381,"isEnabled":true,"password":"p","recordArmed":true})");
  // recordArmed is not the show's name for this flag, so the flag keeps its default of false.
  EXPECT_FALSE(plain.isRecordArmed);
  const ChannelConfig config = show_channel_to_config(plain);
  EXPECT_EQ(config.id, 3u);
  // A name of spaces only becomes CAM followed by the id, while a name with text keeps its spaces,
  // as the check at the end of this test shows.
  EXPECT_EQ(config.name, "CAM 3");
  EXPECT_EQ(config.host, "10.0.0.3");
  EXPECT_TRUE(config.isEnabled);
  EXPECT_FALSE(config.recordArmed);
  // No password comes from a show, and an absent protocol kind and transport fall back to these
  // defaults.
  EXPECT_EQ(config.password, "");
  EXPECT_EQ(config.protocolKind, ProtocolKind::ObsbotTail2);
  EXPECT_EQ(config.viscaTransport, ViscaTransport::EncapsulatedUDP);

  EXPECT_EQ(show_channel_to_config(read_channel(R"({"id":4,"name":" A ","host":"","port":1,"isEnabled":false})")).name,
            " A ");
}

TEST(ParseShowFile, EnumerationNames) {
  const auto kind = [](const std::string& value) {
    return read_channel(R"({"id":1,"name":"n","host":"","port":1,"isEnabled":false,"protocolKind":)" + value + "}")
        .protocolKind;
  };
  // A plain string names a variant, and an object with one key whose value is null names it too; a
  // null value leaves the kind unset.
  EXPECT_EQ(kind(R"("canonCinemaEOS")"), ProtocolKind::GenericVisca);
  EXPECT_EQ(kind(R"({"panasonicHcRop":null})"), ProtocolKind::PanasonicHcRop);
  EXPECT_EQ(kind("null"), std::nullopt);
  // Variant names are case-sensitive, and the error lists every accepted name in this order.
  EXPECT_THAT(show_read_error(show_text(R"([{"id":1,"name":"n","host":"","port":1,"isEnabled":false,)"
                                   R"("protocolKind":"GenericVisca"}])")),
              HasSubstr("unknown variant `GenericVisca`, expected one of `obsbotTail2`, `canonCinemaEOS`, "
                        "`genericVisca`, `panasonicAW`, `katoVision`, `onvif`, `obsbotTailAir`, `panasonicHcRop`"));
}

TEST(ParseShowFile, PresetRecords) {
  const ShowChannel channel = read_channel(
      R"({"id":1,"name":"n","host":"","port":1,"isEnabled":false,"presetStored":[3,1,3],)"
      R"("presetFocus":{"-1":5,"0":6,"1":7,"1":8},"presetTracking":{},)"
      R"("presetExposure":{"2":{"exposureAuto":true,"shutterCode":1,"iso":2,"exposureCompensation":3,"backlight":false,"flicker":4}},)"
      R"("presetAdvancedTracking":{"10":[true,1,2,3]}})");
  // presetStored reads as a set, so the repeated 3 collapses and the order becomes ascending; in
  // presetFocus the repeated key 1 keeps its later value 8.
  EXPECT_EQ(channel.presetStored, (std::set<std::int32_t>{1, 3}));
  EXPECT_EQ(channel.presetFocus, (std::map<std::int32_t, std::int32_t>{{-1, 5}, {0, 6}, {1, 8}}));
  EXPECT_EQ(channel.presetTracking, (std::map<std::int32_t, bool>{}));
  EXPECT_EQ(channel.presetExposure->at(2), (PresetExposure{true, 1, 2, 3, false, 4}));
  // An advanced tracking record can also be given as an array of its four fields in order.
  EXPECT_EQ(channel.presetAdvancedTracking->at(10), (PresetAdvancedTracking{true, 1, 2, 3}));
  // With the key absent, the recall flag defaults to false.
  EXPECT_FALSE(channel.isExpRecallEnabled);

  // A key must be plain decimal integer text, with a minus sign allowed as the -1 above shows.
  // Leading zeros, a plus sign, a fraction, surrounding spaces or letters all fail.
  for (const std::string key : {"01", "+1", "1.0", " 1", "1 ", "x"})
    EXPECT_THAT(show_read_error(show_text(R"([{"id":1,"name":"n","host":"","port":1,"isEnabled":false,"presetFocus":{")" +
                                     key + R"(":1}}])")),
                HasSubstr("expected key to be a number"))
        << key;
  // One above the largest 32-bit signed value is reported as out of range rather than wrapped.
  EXPECT_THAT(show_read_error(show_text(R"([{"id":1,"name":"n","host":"","port":1,"isEnabled":false,)"
                                   R"("presetTracking":{"2147483648":true}}])")),
              HasSubstr("invalid value: integer `2147483648`, expected i32"));
}

TEST(ParseShowFile, ErrorsNameTheProblemAndEndWithThePlace) {
  struct Case {
    std::string text;
    std::string names;
  };
  const std::string channel = R"({"id":1,"name":"n","host":"","port":)";
  // Each case breaks one rule: a missing key, a repeated known key, null where a record is needed,
  // a map where a sequence is needed, numbers out of range or of the wrong type, a short array
  // record, a range error inside a nested binding, a missing speeds field, a string delay,
  // trailing text, and nesting of 128 levels counting the document's object.
  const Case cases[] = {
      {R"({"version":1,"savedAt":"","appVersion":"","channels":[],"tally":{"kind":"none","host":"","port":1}})",
       "missing field `viewMode`"},
      {show_text("[]", R"(,"tally":null)"), "duplicate field `tally`"},
      {R"({"version":1,"savedAt":"","appVersion":"","channels":[],"tally":null,"viewMode":""})",
       "invalid type: null, expected struct ShowTally"},
      {R"({"version":1,"savedAt":"","appVersion":"","channels":{},"tally":[],"viewMode":""})",
       "invalid type: map, expected a sequence"},
      {show_text("[" + channel + R"(65536,"isEnabled":false}])"), "invalid value: integer `65536`, expected u16"},
      {show_text("[" + channel + R"(80.0,"isEnabled":false}])"), "invalid type: floating point `80.0`, expected u16"},
      {show_text("[" + channel + R"(80,"isEnabled":false,"isEnabled":false}])"), "duplicate field `isEnabled`"},
      {show_text(R"([[1,"n","",80]])"), "invalid length 4, expected struct ShowChannel with 18 elements"},
      {show_text("[" + channel + R"(80,"isEnabled":false,"midiBinding":{"kind":"note","channel":256,"number":1}}])"),
       "invalid value: integer `256`, expected u8"},
      {show_text("[]", R"(,"speeds":{"pan":1,"tilt":2})"), "missing field `zoom`"},
      {show_text("[]", R"(,"presetTrackingDelay":"1")"), "invalid type: string \"1\""},
      {R"({"version":4294967296,"savedAt":"","appVersion":"","channels":[],"tally":[],"viewMode":""})",
       "invalid value: integer `4294967296`, expected u32"},
      {show_text() + " x", "trailing characters"},
      {show_text("[]", R"(,"x":)" + std::string(127, '[') + std::string(127, ']')), "recursion limit exceeded"},
  };
  for (const auto& c : cases)
    EXPECT_THAT(show_read_error(c.text), AllOf(HasSubstr(c.names), ContainsRegex(" at line 1 column [0-9]+$"))) << c.text;
}

TEST(ParseShowFile, AcceptsWhatTheFormatAllows) {
  // The version is not checked against a supported value, so 0 and 7 read like 1; the tally here
  // is an array of its three fields in order.
  for (const std::uint32_t version : {0u, 1u, 7u})
    EXPECT_EQ(read_show(R"({"version":)" + std::to_string(version) +
                   R"(,"savedAt":"","appVersion":"","channels":[],"tally":["atem","h",1],"viewMode":"x"})")
                  .version,
              version);
  // An array record needs its first five fields, id, name, host, port and isEnabled, in that
  // order. With four it fails, and the message gives the full count of 18, while five read with
  // the rest left at defaults.
  const ShowChannel channel = read_channel(R"([5,"five","10.0.0.5",1259,true])");
  EXPECT_EQ(channel, (ShowChannel{.id = 5, .name = "five", .host = "10.0.0.5", .port = 1259, .isEnabled = true}));
  // 127 levels of nesting, the document's own object counted, are read.
  read_show(show_text("[]", R"(,"x":)" + std::string(126, '[') + std::string(126, ']')));
  // A repeated catalogue key in the bindings keeps the later binding.
  const ShowFile show = read_show(show_text(
      "[]", R"(,"midiMap":{"bindings":{"k":{"kind":"note","channel":1,"number":1},"k":["controlChange",2,3]}})"));
  // The later entry, in array form as kind, channel and number, reads like the object form.
  EXPECT_EQ(show.midiMap->bindings.at("k"), (MidiBinding{MidiBindingKind::ControlChange, 2, 3}));
}

}  // namespace
}  // namespace tavrin::desk

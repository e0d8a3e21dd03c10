/*
 * Checks the writing side. to_json builds nlohmann ordered_json values whose keys follow field
 * declaration order, and the serialize_ functions turn a desk or one of its sections into compact
 * text. Tests compare key lists taken through the keys helper and exact dump output. Any change to
 * field order, enum spelling, null handling or number formatting therefore breaks a test here.
 */
#include "desk/desk_json_write.hpp"

#include <gtest/gtest.h>

namespace tavrin::desk {
namespace {

// Collects keys in stored order. ordered_json keeps insertion order, so this shows the order in
// which to_json added the keys.
std::vector<std::string> keys(const nlohmann::ordered_json& object) {
  std::vector<std::string> out;
  for (const auto& item : object.items()) out.push_back(item.key());
  return out;
}

TEST(DeskJsonWrite, DeskFieldsInDeclarationOrderCameraStateOnlyWhenPresent) {
  Desk desk;
  // A default desk has no cameraState, and the key is left out entirely instead of being written
  // as null.
  EXPECT_EQ(keys(to_json(desk)), (std::vector<std::string>{"channels", "viewMode", "speeds", "tally", "midiMap",
                                                            "control", "presetTrackingDelay"}));
  desk.cameraState = CameraState{"2025-03-01T18:04:09Z", {}};
  const auto json = to_json(desk);
  // When cameraState is set, it goes between control and presetTrackingDelay.
  EXPECT_EQ(keys(json), (std::vector<std::string>{"channels", "viewMode", "speeds", "tally", "midiMap", "control",
                                                   "cameraState", "presetTrackingDelay"}));
  EXPECT_EQ(json["cameraState"].dump(), R"({"takenAt":"2025-03-01T18:04:09Z","cameras":[]})");
}

TEST(DeskJsonWrite, ChannelFieldsInDeclarationOrderWithNullForAbsentOptionals) {
  const auto json = to_json(default_channel(3));
  EXPECT_EQ(keys(json),
            (std::vector<std::string>{"id", "name", "host", "port", "isEnabled", "recordArmed", "protocolKind",
                                      "viscaTransport", "username", "password", "ndiSource", "tallyKey",
                                      "midiBinding", "presetTracking", "presetFocus", "presetAdvancedTracking",
                                      "presetStored", "presetExposure", "expRecallEnabled"}));
  // The absent tallyKey and midiBinding are written as null, while the empty maps and the empty
  // set become {} and [].
  EXPECT_EQ(json.dump(),
            R"({"id":3,"name":"CAM 3","host":"","port":52381,"isEnabled":false,"recordArmed":false,)"
            R"("protocolKind":"obsbotTail2","viscaTransport":"encapsulatedUDP","username":"","password":"",)"
            R"("ndiSource":"","tallyKey":null,"midiBinding":null,"presetTracking":{},"presetFocus":{},)"
            R"("presetAdvancedTracking":{},"presetStored":[],"presetExposure":{},"expRecallEnabled":false})");
}

TEST(DeskJsonWrite, PresetKeysInNumericOrderAndRecordsInFieldOrder) {
  ChannelConfig channel;
  channel.protocolKind = ProtocolKind::GenericVisca;
  channel.viscaTransport = ViscaTransport::RawUDP;
  channel.tallyKey = "Input 2";
  channel.midiBinding = MidiBinding{MidiBindingKind::ControlChange, 15, 255};
  // Entries are inserted out of order. std::map and std::set sort by integer value, so the keys
  // come out as -7, 2, 10 and not in string order, where "10" would sort before "2".
  channel.presetFocus = {{10, 1}, {2, 2}, {-7, 3}};
  channel.presetStored = {10, 2, -7};
  channel.presetTracking = {{16, true}};
  channel.presetExposure = {{1, PresetExposure{true, 30, 100, 9, false, 1}}};
  channel.presetAdvancedTracking = {{1, PresetAdvancedTracking{true, 1, 2, 3}}};
  const auto json = to_json(channel);
  EXPECT_EQ(json["protocolKind"], "genericVisca");
  EXPECT_EQ(json["viscaTransport"], "rawUDP");
  EXPECT_EQ(json["tallyKey"], "Input 2");
  EXPECT_EQ(json["midiBinding"].dump(), R"({"kind":"controlChange","channel":15,"number":255})");
  EXPECT_EQ(json["presetFocus"].dump(), R"({"-7":3,"2":2,"10":1})");
  EXPECT_EQ(json["presetStored"].dump(), "[-7,2,10]");
  EXPECT_EQ(json["presetTracking"].dump(), R"({"16":true})");
  EXPECT_EQ(json["presetExposure"].dump(),
            R"({"1":{"exposureAuto":true,"shutterCode":30,"iso":100,"exposureCompensation":9,"backlight":false,"flicker":1}})");
  // Written as an object with named fields, even though the reader also accepts the positional
  // array [true, 1, 2, 3].
  EXPECT_EQ(json["presetAdvancedTracking"].dump(),
            R"({"1":{"onlyMe":true,"trackMode":1,"trackSpeed":2,"autoZoom":3}})");
}

TEST(DeskJsonWrite, SectionTexts) {
  EXPECT_EQ(serialize_speeds({24, 1, 7}), R"({"pan":24,"tilt":1,"zoom":7})");
  EXPECT_EQ(serialize_tally_config({TallyKind::VMix, "10.0.0.2", 8099, "pw"}),
            R"({"kind":"vMix","host":"10.0.0.2","port":8099,"password":"pw"})");
  EXPECT_EQ(serialize_midi_control_map({}), R"({"bindings":{}})");
  EXPECT_EQ(serialize_midi_binding({MidiBindingKind::Note, 0, 60}), R"({"kind":"note","channel":0,"number":60})");

  StoredCamera camera{2, "CAM 2", {}};
  camera.settings.hue = -3;
  const std::string state = serialize_camera_state({"2025-03-01T18:04:09Z", {camera}});
  // Default CameraSettings are written as zeros and false, except rbRed and rbBlue, which are 18.
  // The rb pair sits between blueGain and focusAuto.
  EXPECT_EQ(state,
            R"({"takenAt":"2025-03-01T18:04:09Z","cameras":[{"id":2,"name":"CAM 2","settings":{)"
            R"("exposureAuto":false,"shutterCode":0,"iso":0,"exposureCompensation":0,"backlight":false,)"
            R"("flicker":0,"wbMode":0,"colorTemperature":0,"redGain":0,"blueGain":0,"rbRed":18,"rbBlue":18,)"
            R"("focusAuto":false,"focusPosition":0,"imageStyle":0,"brightness":0,"contrast":0,"saturation":0,)"
            R"("sharpness":0,"hue":-3}}]})");
}

TEST(DeskJsonWrite, CompactDeskCarriesPlainPasswords) {
  Desk desk;
  desk.channels[0].password = "secret";
  desk.tally.password = "tally-secret";
  const std::string text = serialize_desk(desk);
  // Both passwords are written into the text as given.
  EXPECT_NE(text.find(R"("password":"secret")"), std::string::npos);
  EXPECT_NE(text.find(R"("password":"tally-secret")"), std::string::npos);
  // No space follows the delay key, and a delay of 1 is written with a fractional part, as 1.0.
  EXPECT_EQ(text.find(' ', text.find("\"presetTrackingDelay\"")), std::string::npos);
  EXPECT_TRUE(text.ends_with(R"("presetTrackingDelay":1.0})"));
}

}  // namespace
}  // namespace tavrin::desk

/*
 * Checks the JSON form of channel actions: a type tag with a value, read from an object with its
 * keys in any order or from a two-element array, and written back as an object. Text reads report
 * errors with the line and column where reading stopped. read_json_value reads an already parsed
 * value with the same wording but no place. Written actions are compared as compact text and then
 * read back, so writer and reader must agree.
 */
#include "channel/action_json.hpp"

#include "core/json_writer.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tavrin::channel {
namespace {

// Reads through the text reader, so error texts carry their place.
core::Result<Action> read_action(std::string_view text) { return core::read_json_text<Action>(text); }

// Unknown keys are skipped both in the action and in struct values, and null stands for a unit
// action's missing value. The tag may be an object holding the name as its one key, and an integer
// fills a floating zoom value. Struct values read as objects in any key order or as arrays in
// field order.
TEST(ReadAction, TakesEveryForm) {
  const std::pair<std::string_view, Action> cases[] = {
      {R"({"type":"home"})", {ActionType::Home, {}}},
      {R"({"value":null,"type":"home"})", {ActionType::Home, {}}},
      {R"(["home",null])", {ActionType::Home, {}}},
      {R"({"type":{"onePushAf":null}})", {ActionType::OnePushAf, {}}},
      {R"({"type":"setBacklight","value":true,"extra":[1,{"type":"x"}]})", {ActionType::SetBacklight, true}},
      {R"(["recallPreset",3])", {ActionType::RecallPreset, 3}},
      {R"({"value":-2147483648,"type":"setHue"})", {ActionType::SetHue, INT32_MIN}},
      {R"({"type":"setZoom","value":3})", {ActionType::SetZoom, 3.0}},
      {R"({"type":"setZoom","value":4.5})", {ActionType::SetZoom, 4.5}},
      {R"({"type":"setWbChannel","value":"A"})", {ActionType::SetWbChannel, std::string("A")}},
      {R"({"type":"zoomDrive","value":[-1,3]})", {ActionType::ZoomDrive, ZoomDrive{-1, 3}}},
      {R"({"type":"zoomDrive","value":{"speed":3,"direction":-1,"extra":true}})",
       {ActionType::ZoomDrive, ZoomDrive{-1, 3}}},
      {R"({"value":{"direction":1,"speed":2},"type":"focusDrive"})", {ActionType::FocusDrive, FocusDrive{1, 2}}},
      {R"({"type":"drivePanTilt","value":{"direction":"upLeft","pan":12,"tilt":10}})",
       {ActionType::DrivePanTilt, DrivePanTilt{"upLeft", 12, 10}}},
      {R"(["drivePanTilt",["sideways",1,2]])", {ActionType::DrivePanTilt, DrivePanTilt{"sideways", 1, 2}}},
      {R"({"type":"setInteracting","value":false})", {ActionType::SetInteracting, false}},
  };
  for (const auto& [text, expected] : cases) {
    auto read = read_action(text);
    ASSERT_TRUE(read) << text << ": " << read.error();
    EXPECT_EQ(*read, expected) << text;
  }
}

// Names are case sensitive, so SetBacklight is unknown, and the unknown-variant text lists every
// action name. Each whole text, place included, must match exactly.
TEST(ReadAction, RefusesWithTheReadersTexts) {
  const std::string all_names =
      "`setExposureAuto`, `setBacklight`, `setFlicker`, `setExposureCompensation`, `setShutter`, "
      "`nudgeShutter`, `setExposureTime`, `setIris`, `setIso`, `nudgeIso`, `setGainAuto`, `setWbMode`, "
      "`setWbChannel`, `onePushWb`, `setRedGain`, `setBlueGain`, `setColorTemperature`, "
      "`nudgeColorTemperature`, `setFocusAuto`, `setFocusPosition`, `stepFocus`, `onePushAf`, "
      "`setBrightness`, `setContrast`, `setSaturation`, `setSharpness`, `setHue`, `setImageStyle`, `setZoom`, "
      "`zoomDrive`, `focusDrive`, `drivePanTilt`, `confirmPtzSpeed`, `home`, `recallPreset`, `storePreset`, "
      "`clearPreset`, `setRecording`, `setOrientation`, `setAiTracking`, `setTrackMode`, `setTrackSpeed`, "
      "`setAutoZoom`, `setOnlyMe`, `setInteracting`";
  // The column is where reading stopped: {"value":3} is 11 characters and fails at 11, its closing
  // brace, where the type is found missing. A value that comes before its type is checked once the
  // type is read, but it is reported where the value ended, column 13 for "on". Unit actions take
  // only null, and arrays need exactly two elements.
  const std::pair<std::string_view, std::string> cases[] = {
      {R"({"type":"nope"})", "unknown variant `nope`, expected one of " + all_names + " at line 1 column 14"},
      {R"({"type":"SetBacklight","value":true})",
       "unknown variant `SetBacklight`, expected one of " + all_names + " at line 1 column 22"},
      {R"({"value":3})", "missing field `type` at line 1 column 11"},
      {R"({"type":"setIris"})", "value is missing at line 1 column 18"},
      {R"({"type":"setIris","value":null})", "invalid type: null, expected i32 at line 1 column 30"},
      {R"({"type":"recallPreset","value":2.5})",
       "invalid type: floating point `2.5`, expected i32 at line 1 column 34"},
      {R"({"type":"recallPreset","value":3000000000})",
       "invalid value: integer `3000000000`, expected i32 at line 1 column 41"},
      {R"({"value":"on","type":"setBacklight"})",
       "invalid type: string \"on\", expected a boolean at line 1 column 13"},
      {R"({"type":"setZoom","value":"4"})", "invalid type: string \"4\", expected f64 at line 1 column 29"},
      {R"({"type":"setWbChannel","value":1})", "invalid type: integer `1`, expected a string at line 1 column 32"},
      {R"({"type":"home","value":3})", "invalid type: integer `3`, expected unit variant Action::Home at line 1 column 24"},
      {R"(["onePushWb",{}])", "invalid type: map, expected unit variant Action::OnePushWb at line 1 column 13"},
      {R"(["home"])", "invalid length 1, expected adjacently tagged enum Action with 2 elements at line 1 column 8"},
      {R"(["home",null,1])",
       "invalid length 3, expected adjacently tagged enum Action with 2 elements at line 1 column 15"},
      {R"({"type":"drivePanTilt","value":{"direction":"up","pan":5}})", "missing field `tilt` at line 1 column 57"},
      {R"({"type":"zoomDrive","value":{"speed":1}})", "missing field `direction` at line 1 column 39"},
      {R"({"type":"zoomDrive","value":true})",
       "invalid type: boolean `true`, expected struct variant Action::ZoomDrive at line 1 column 32"},
      {R"({"type":"focusDrive","value":[1]})",
       "invalid length 1, expected struct variant Action::FocusDrive with 2 elements at line 1 column 32"},
      {R"({"type":"zoomDrive","value":{"speed":1,"speed":2,"direction":0}})",
       "duplicate field `speed` at line 1 column 46"},
      {R"({"type":"home","type":"home"})", "duplicate field `type` at line 1 column 22"},
      {R"({"type":"setHue","value":1,"value":2})", "duplicate field `value` at line 1 column 35"},
      {R"("home")", "invalid type: string \"home\", expected adjacently tagged enum Action at line 1 column 6"},
      {R"({"type":5})", "invalid type: integer `5`, expected enum Action at line 1 column 9"},
  };
  for (const auto& [text, error] : cases) {
    auto read = read_action(text);
    ASSERT_FALSE(read) << text;
    EXPECT_EQ(read.error(), error) << text;
  }
}

// A parsed value still takes the array form for struct values, and its errors have no line and
// column.
TEST(ReadAction, ReadsParsedArgumentsTheSameWayWithoutPlaces) {
  auto read = core::read_json_value<Action>(nlohmann::json::parse(R"({"value":[0,7],"type":"focusDrive"})"));
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(*read, (Action{ActionType::FocusDrive, FocusDrive{0, 7}}));
  EXPECT_EQ(core::read_json_value<Action>(nlohmann::json::parse(R"({"type":"nudgeIso"})")).error(),
            "value is missing");
}

// The writer puts type first and leaves out the value of a unit action. It writes a whole double
// as 2.0, escapes quotes in strings, and writes struct values as objects with fields in order:
// direction then speed, or direction, pan, tilt.
TEST(WriteAction, WritesTypeAndValueAndReadsBack) {
  const std::pair<Action, std::string> cases[] = {
      {{ActionType::Home, {}}, R"({"type":"home"})"},
      {{ActionType::SetExposureAuto, false}, R"({"type":"setExposureAuto","value":false})"},
      {{ActionType::ClearPreset, -4}, R"({"type":"clearPreset","value":-4})"},
      {{ActionType::SetZoom, 2.0}, R"({"type":"setZoom","value":2.0})"},
      {{ActionType::SetWbChannel, std::string("B\"")}, R"({"type":"setWbChannel","value":"B\""})"},
      {{ActionType::ZoomDrive, ZoomDrive{1, 5}}, R"({"type":"zoomDrive","value":{"direction":1,"speed":5}})"},
      {{ActionType::FocusDrive, FocusDrive{-1, 2}}, R"({"type":"focusDrive","value":{"direction":-1,"speed":2}})"},
      {{ActionType::DrivePanTilt, DrivePanTilt{"stop", 0, 0}},
       R"({"type":"drivePanTilt","value":{"direction":"stop","pan":0,"tilt":0}})"},
  };
  for (const auto& [action, text] : cases) {
    // Reading each written text must give back the same action.
    EXPECT_EQ(core::write_json_compact(to_json(action)), text);
    EXPECT_EQ(read_action(text), action) << text;
  }
}

}  // namespace
}  // namespace tavrin::channel

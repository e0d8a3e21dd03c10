/*
 * Exercises the desk commands (get_desk, set_speeds, set_preset_tracking_delay, set_view_mode)
 * through a CommandApp that SetUp starts. Each test checks three things: the reply text, the
 * in-memory desk, and the desk JSON read back from disk. It also checks the "show-state" events
 * the shell recorded, which report when the show goes from clean to dirty.
 */
#include "desk/desk_json_read.hpp"
#include "desk/desk_json_write.hpp"
#include "support/command_app.hpp"

#include <gtest/gtest.h>

namespace tavrin::commands {
namespace {

using nlohmann::json;

class DeskCommands : public ::testing::Test {
 protected:
  void SetUp() override { app_.start(); }

  // Parses the desk file the app wrote. A parse failure is reported with its error and a default
  // Desk is returned, so the caller's comparisons still run.
  desk::Desk saved_desk() {
    auto desk = desk::deserialize_desk(test::read_text_file(app_.desk_json()));
    EXPECT_TRUE(desk) << desk.error();
    return desk ? *desk : desk::Desk{};
  }

  // Gathers the payloads of every "show-state" event so far, in order.
  std::vector<json> show_states() {
    std::vector<json> out;
    for (const auto& event : app_.shell().events_named("show-state")) out.push_back(event.payload);
    return out;
  }

  test::CommandApp app_;
};

// Uses its own CommandApp because desk.json must exist before start, and app_ is already started.
// One channel with id 2 comes back as eight channels with it at index 1, viewMode survives, and no
// "cameraState" key appears anywhere.
TEST_F(DeskCommands, GetDeskHoldsEightChannelsWhateverDeskJsonHeld) {
  test::CommandApp app;
  app.write_desk_json(R"({"channels":[{"id":2,"name":"Wide"}],"viewMode":"ndi"})");
  app.start();
  const json desk = app.ok("get_desk");
  ASSERT_EQ(desk["channels"].size(), 8u);
  EXPECT_EQ(desk["channels"][1]["name"], "Wide");
  EXPECT_EQ(desk["viewMode"], "ndi");
  EXPECT_EQ(desk.dump().find("cameraState"), std::string::npos);
}

TEST_F(DeskCommands, SetSpeedsStoresTheValuesHeldToTheirRanges) {
  struct Case {
    json speeds;
    desk::Speeds stored;
  };
  // Pan 30 drops to 24, tilt 0 rises to 1 and zoom 9 drops to 7; tilt 24 becomes 23. An empty
  // object gives 12, 10, 4, the array [5] sets pan only, and an unknown key is ignored while pan
  // -5 rises to 1.
  const Case cases[] = {
      {{{"pan", 30}, {"tilt", 0}, {"zoom", 9}}, {24, 1, 7}},
      {{{"pan", 24}, {"tilt", 24}, {"zoom", 7}}, {24, 23, 7}},
      {json::object(), {12, 10, 4}},
      {json::array({5}), {5, 10, 4}},
      {{{"pan", -5}, {"other", true}}, {1, 10, 4}},
  };
  for (const auto& c : cases) {
    // The reply is compared with the serialized expected speeds, so it echoes what was stored, not
    // what was sent.
    const auto reply = app_.call("set_speeds", {{"speeds", c.speeds}});
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(*reply, desk::serialize_speeds(c.stored)) << c.speeds;
    EXPECT_EQ(app_.desk().speeds, c.stored) << c.speeds;
    EXPECT_EQ(saved_desk().speeds, c.stored) << c.speeds;
  }
  EXPECT_EQ(app_.call("set_speeds", {{"speeds", {{"pan", 30}, {"tilt", 0}, {"zoom", 9}}}}),
            R"({"pan":24,"tilt":1,"zoom":7})");
  // Only the change from clean to dirty is told.
  EXPECT_EQ(show_states(), std::vector<json>{json::parse(R"({"name":"Untitled","path":null,"dirty":true})")});
}

TEST_F(DeskCommands, SetSpeedsRejectsWhatItCannotReadAndChangesNothing) {
  // A four-element array and a fractional pan are both rejected with the reader's message.
  EXPECT_EQ(app_.rejected("set_speeds", {{"speeds", {1, 2, 3, 4}}}),
            "invalid args `speeds` for command `set_speeds`: trailing characters");
  EXPECT_EQ(app_.rejected("set_speeds", {{"speeds", {{"pan", 12.5}}}}),
            "invalid args `speeds` for command `set_speeds`: invalid type: floating point `12.5`, expected i32");
  // After rejection the speeds are still default, no desk file exists and no show-state was sent.
  EXPECT_EQ(app_.desk().speeds, desk::Speeds{});
  EXPECT_FALSE(std::filesystem::exists(app_.desk_json()));
  EXPECT_TRUE(show_states().empty());
}

TEST_F(DeskCommands, SetPresetTrackingDelayHoldsItBetweenZeroAndFive) {
  // Tuples are given, reply text, stored: -1 clamps to 0 and 7.25 to 5. The reply always carries a
  // decimal point.
  for (const auto& [given, reply, stored] : std::vector<std::tuple<double, std::string, double>>{
           {-1.0, "0.0", 0.0}, {7.25, "5.0", 5.0}, {1.25, "1.25", 1.25}, {2.0, "2.0", 2.0}}) {
    EXPECT_EQ(app_.call("set_preset_tracking_delay", {{"seconds", given}}), reply);
    EXPECT_EQ(app_.desk().presetTrackingDelay, stored);
    EXPECT_EQ(saved_desk().presetTrackingDelay, stored);
  }
  // An integer argument is accepted and echoed as "3.0".
  EXPECT_EQ(app_.call("set_preset_tracking_delay", {{"seconds", 3}}), "3.0");
  EXPECT_EQ(show_states().size(), 1u);
  EXPECT_TRUE(show_states()[0]["dirty"]);
}

TEST_F(DeskCommands, SetViewModeNormalisesAndLeavesTheShowClean) {
  // Unrecognised or wrongly cased modes, including the empty string, become "four"; "ndiGrid2" and
  // "eight" are kept.
  for (const auto& [mode, stored] : std::vector<std::pair<std::string, std::string>>{
           {"Eight", "four"}, {"ndiGrid3", "four"}, {"", "four"}, {"ndiGrid2", "ndiGrid2"}, {"eight", "eight"}}) {
    EXPECT_EQ(app_.call("set_view_mode", {{"mode", mode}}), "null");
    EXPECT_EQ(app_.desk().viewMode, stored);
    EXPECT_EQ(saved_desk().viewMode, stored);
    // Every iteration expects exactly one DeskChanged notice.
    EXPECT_EQ(app_.notices(), std::vector<control::UpdateNotice>{control::DeskChanged{}});
  }
  // The view mode is saved to disk, yet the show stays clean.
  EXPECT_TRUE(show_states().empty());
  EXPECT_EQ(app_.ok("show_state"), json::parse(R"({"name":"Untitled","path":null,"dirty":false})"));
}

}  // namespace
}  // namespace tavrin::commands

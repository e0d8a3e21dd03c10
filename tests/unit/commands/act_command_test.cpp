/*
 * Checks the act command on a desk of an ONVIF, an AW and a VISCA channel, none enabled. Storing a
 * preset records the channel's focus, tracking and exposure in desk.json and in the runtime's
 * channel config. Clearing forgets them. Preset numbers outside each protocol's range are ignored,
 * and bad arguments are refused before any work. Results are read from the saved file, the shell's
 * events and the control notices, which set-up and set_cached_state drain first so that each test
 * sees only its own.
 */
#include "commands/run_action.hpp"

#include "channel/runtime/state_publication.hpp"
#include "support/channel_strand.hpp"
#include "support/command_app.hpp"

#include <gtest/gtest.h>

#include <future>

namespace tavrin::commands {
namespace {

using nlohmann::json;

// Channel 1 an ONVIF camera, channel 2 an AW camera, channel 3 a VISCA camera;
// none enabled, so nothing connects.
const char* const kProtocolsDeskJson = R"({"channels":[
  {"id":1,"protocolKind":"onvif"},
  {"id":2,"protocolKind":"panasonicAW"},
  {"id":3,"protocolKind":"genericVisca"}]})";

class ActCommand : public ::testing::Test {
 protected:
  // Keeps the desk text as written, so that tests can show a command left the file untouched.
  void SetUp() override {
    app_.write_desk_json(kProtocolsDeskJson);
    app_.start();
    desk_text_ = test::read_text_file(app_.desk_json());
  }

  // Drains the notices that the state change itself raised, so they do not count against the
  // command under test.
  void set_cached_state(std::size_t slot, std::function<void(channel::ChannelState&)> change) {
    test::change_channel_state(app_.state().channels[slot], std::move(change));
    app_.notices();
  }

  json act(std::size_t index, json action) { return app_.ok("act", {{"index", index}, {"action", std::move(action)}}); }

  json saved_channel(std::size_t slot) { return json::parse(test::read_text_file(app_.desk_json()))["channels"][slot]; }

  test::CommandApp app_;
  std::string desk_text_;
};

TEST_F(ActCommand, StoringRecordsWhatTheChannelDoesAndTellsThePage) {
  set_cached_state(0, [](channel::ChannelState& state) {
    state.focusAuto = false;
    state.focusPosition = 420;
    state.exposureAuto = false;
    state.shutterCode = 21;
    state.iso = 1600;
  });
  // With manual focus and exposure in the cached state, storing preset 3 saves focus 420 and that
  // exposure under key "3". Tracking records stay empty objects.
  EXPECT_EQ(act(0, {{"type", "storePreset"}, {"value", 3}}), json());

  const json saved = saved_channel(0);
  EXPECT_EQ(saved["presetStored"], json::array({3}));
  EXPECT_EQ(saved["presetFocus"], json({{"3", 420}}));
  EXPECT_EQ(saved["presetTracking"], json::object());
  EXPECT_EQ(saved["presetAdvancedTracking"], json::object());
  EXPECT_EQ(saved["presetExposure"]["3"]["shutterCode"], 21);
  EXPECT_EQ(saved["presetExposure"]["3"]["iso"], 1600);
  EXPECT_EQ(saved["presetExposure"]["3"]["exposureAuto"], false);
  // The runtime's copy carries the records too, so that a recall sees them.
  EXPECT_EQ(app_.runtime_config(0).presetFocus, (std::map<std::int32_t, std::int32_t>{{3, 420}}));
  EXPECT_EQ(app_.event_names(), (std::vector<std::string>{"show-state", "desk-reloaded"}));
  EXPECT_EQ(app_.shell().events_named("show-state").back().payload["dirty"], true);
}

TEST_F(ActCommand, StoringAndClearingTellTheChannelsControlPortClients) {
  app_.notices();
  act(0, {{"type", "recallPreset"}, {"value", 3}});  // the action alone: no records, no desk edit
  // Whatever notices the recall raised become the baseline. Storing and clearing each raise those
  // same notices plus one ChannelChanged for channel 0.
  std::vector<control::UpdateNotice> expected = app_.notices();
  expected.push_back(control::ChannelChanged{0});
  act(0, {{"type", "storePreset"}, {"value", 3}});
  EXPECT_EQ(app_.notices(), expected);
  act(0, {{"type", "clearPreset"}, {"value", 3}});
  EXPECT_EQ(app_.notices(), expected);
}

TEST_F(ActCommand, ClearingForgetsTheRecordsAndAlwaysTellsThePage) {
  act(0, {{"type", "storePreset"}, {"value", 4}});
  // Clearing preset 7, which was never stored, still sends desk-reloaded: three events in all, one
  // for the store and one for each clear.
  act(0, {{"type", "clearPreset"}, {"value", 4}});
  act(0, {{"type", "clearPreset"}, {"value", 7}});  // nothing recorded
  EXPECT_EQ(saved_channel(0)["presetStored"], json::array());
  EXPECT_EQ(saved_channel(0)["presetExposure"], json::object());
  EXPECT_TRUE(app_.runtime_config(0).presetStored.empty());
  EXPECT_EQ(app_.shell().events_named("desk-reloaded").size(), 3u);
}

TEST_F(ActCommand, PresetsOutsideTheCamerasRangeAreNeitherStoredNorCleared) {
  // The preset range depends on the protocol. The ONVIF slot rejects 0. The AW slot rejects 0, 101
  // and 150, so it accepts 1 to 100. The VISCA slot rejects 0, 256 and 300, so it accepts 1 to
  // 255.
  const std::pair<std::size_t, int> cases[] = {{0, 0}, {1, 0}, {1, 101}, {1, 150}, {2, 0}, {2, 256}, {2, 300}};
  for (const auto& [slot, preset] : cases) {
    act(slot, {{"type", "storePreset"}, {"value", preset}});
    act(slot, {{"type", "clearPreset"}, {"value", preset}});
  }
  EXPECT_EQ(test::read_text_file(app_.desk_json()), desk_text_);
  EXPECT_TRUE(app_.event_names().empty());
  EXPECT_EQ(app_.desk().channels[1], app_.runtime_config(1));
  EXPECT_TRUE(app_.desk().channels[1].presetStored.empty());
}

TEST_F(ActCommand, RecallWithoutRecordsChangesNothing) {
  act(2, {{"type", "recallPreset"}, {"value", 5}});
  // An action may also be given as an array. With no records stored, a recall or home action
  // leaves the desk file and events untouched.
  act(2, json::array({"home", nullptr}));
  EXPECT_EQ(test::read_text_file(app_.desk_json()), desk_text_);
  EXPECT_TRUE(app_.event_names().empty());
}

TEST_F(ActCommand, RejectionsComeBeforeAnyWork) {
  EXPECT_EQ(app_.rejected("act", {{"index", 8}, {"action", {{"type", "storePreset"}, {"value", 1}}}}), "no channel 9");
  // The error names the 1-based channel. For index 12 with an unknown action type, the action
  // error is reported rather than the channel error.
  EXPECT_EQ(app_.rejected("act", {{"index", 12}, {"action", {{"type", "flyAway"}}}}).find("invalid args `action`"), 0u);
  const std::string no_value = app_.rejected("act", {{"index", 0}, {"action", {{"type", "storePreset"}}}});
  EXPECT_EQ(no_value.find("invalid args `action` for command `act`: value is missing"), 0u) << no_value;
  EXPECT_EQ(test::read_text_file(app_.desk_json()), desk_text_);
}

TEST_F(ActCommand, OverlappingFlagAndPresetEditsOfOneChannelBothPersist) {
  // Each round races two preset stores against a set_armed on one channel. All three edits must
  // survive in the desk and match the runtime copy, which ends with 24 presets: 1 to 12 and 101 to
  // 112.
  for (int round = 1; round <= 12; ++round) {
    const bool armed = round % 2 == 1;
    auto store = std::async(std::launch::async, [&] {
      return app_.call("act", {{"index", 2}, {"action", {{"type", "storePreset"}, {"value", round}}}});
    });
    auto arm = std::async(std::launch::async, [&] { return app_.call("set_armed", {{"index", 2}, {"armed", armed}}); });
    auto second_store = std::async(std::launch::async, [&] {
      return app_.call("act", {{"index", 2}, {"action", {{"type", "storePreset"}, {"value", 100 + round}}}});
    });
    ASSERT_TRUE(store.get());
    ASSERT_TRUE(arm.get());
    ASSERT_TRUE(second_store.get());
    const desk::ChannelConfig channel = app_.desk().channels[2];
    EXPECT_EQ(channel.recordArmed, armed) << round;
    EXPECT_TRUE(channel.presetStored.contains(round)) << round;
    EXPECT_TRUE(channel.presetStored.contains(100 + round)) << round;
    EXPECT_EQ(app_.runtime_config(2), channel) << round;
  }
  EXPECT_EQ(app_.desk().channels[2].presetStored.size(), 24u);
}

}  // namespace
}  // namespace tavrin::commands

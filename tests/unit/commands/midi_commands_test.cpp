/*
 * Tests the MIDI commands and the MIDI input path of a CommandApp. The commands covered are
 * get_midi (map, status, catalogue), set_midi_map (validation, saving, dirty marking) and
 * midi_learn/midi_cancel_learn. Their effects are observed through the desk, the app's midi_state
 * and the shell's "midi-status", "midi-learned" and "selected" events. The last test feeds raw
 * MIDI bytes through FakeMidiPorts to show learning and then driving selection.
 */
#include "commands/midi_commands.hpp"

#include "desk/desk_json_read.hpp"
#include "support/command_app.hpp"
#include "support/eventually.hpp"
#include "support/fake_midi_ports.hpp"

#include <gtest/gtest.h>

namespace tavrin::commands {
namespace {

using nlohmann::json;

class MidiCommands : public ::testing::Test {
 protected:
  void SetUp() override { app_.start(); }
  test::CommandApp app_;
};

TEST_F(MidiCommands, GetMidiGivesTheMapTheStatusAndTheCatalogue) {
  const auto text = app_.call("get_midi");
  ASSERT_TRUE(text) << text.error();
  // rfind at 0 is a prefix test: the reply starts with an empty map, an idle status and panAxis as
  // the first catalogue entry.
  EXPECT_EQ(text->rfind(R"({"map":{"bindings":{}},"status":{"sources":[],"learningFor":null,"lastReceived":null},)"
                        R"("catalogue":[{"key":"panAxis","label":"Pan axis","group":"Pan / Tilt",)"
                        "\"hint\":\"knob \u2014 centre stops\"},",
                        0),
            0u)
      << *text;
  const json reply = json::parse(*text);
  const json& catalogue = reply["catalogue"];
  // Presets 1–16 sit at indices 17–32 and store presets at 33–48, so preset n is at 16 + n and
  // store n at 32 + n.
  ASSERT_EQ(catalogue.size(), 49u);
  struct Entry {
    std::size_t at;
    const char *key, *label, *group, *hint;
  };
  for (const auto& e : {
           Entry{4, "focusPosition", "Focus position", "Focus", "fader \u2014 full travel"},
           Entry{13, "focusFar", "Focus far", "Focus", "button \u2014 held"},
           Entry{15, "onePushAutoFocus", "One-push AF", "Focus", "button"},
           Entry{16, "toggleAutoFocus", "Auto focus on/off", "Focus", "button"},
           Entry{17, "preset1", "Preset 1", "Presets", "button"},
           Entry{32, "preset16", "Preset 16", "Presets", "button"},
           Entry{33, "storePreset1", "Store 1", "Store Presets", "button \u2014 overwrites"},
           Entry{48, "storePreset16", "Store 16", "Store Presets", "button \u2014 overwrites"},
       })
    EXPECT_EQ(catalogue[e.at], (json{{"key", e.key}, {"label", e.label}, {"group", e.group}, {"hint", e.hint}}))
        << e.at;
}

TEST_F(MidiCommands, SetMidiMapReplacesTheMapSavesAndMarksDirtyOnce) {
  // The unknown "extra" field is dropped; the stored and reported binding has only kind, channel
  // and number.
  const json home = {{"bindings", {{"home", {{"kind", "note"}, {"channel", 0}, {"number", 60}, {"extra", 1}}}}}};
  EXPECT_EQ(app_.ok("set_midi_map", {{"map", home}}), nullptr);
  const desk::MidiBinding note60{desk::MidiBindingKind::Note, 0, 60};
  EXPECT_EQ(app_.desk().midiMap.bindings, (std::map<std::string, desk::MidiBinding>{{"home", note60}}));
  EXPECT_EQ(app_.ok("get_midi")["map"],
            json::parse(R"({"bindings":{"home":{"kind":"note","channel":0,"number":60}}})"));
  auto saved = desk::deserialize_desk(test::read_text_file(app_.desk_json()));
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(saved->midiMap, app_.desk().midiMap);

  // Channel 300 is rejected, as is a binding missing channel and number; the earlier "home"
  // binding is untouched.
  const json bad = {{"bindings", {{"home", {{"kind", "note"}, {"channel", 300}, {"number", 61}}}}}};
  EXPECT_EQ(app_.rejected("set_midi_map", {{"map", bad}}).rfind("invalid args `map` for command `set_midi_map`: ", 0),
            0u);
  EXPECT_EQ(app_.rejected("set_midi_map", {{"map", {{"bindings", {{"home", {{"kind", "note"}}}}}}}})
                .rfind("invalid args `map`", 0),
            0u);
  EXPECT_EQ(app_.desk().midiMap.bindings.at("home"), note60);

  // An object without "bindings" clears the map. Across both successful sets only one show-state
  // is sent, with no desk reload and no notices.
  app_.ok("set_midi_map", {{"map", json::object()}});
  EXPECT_TRUE(app_.desk().midiMap.bindings.empty());
  EXPECT_EQ(app_.shell().events_named("show-state").size(), 1u);
  EXPECT_TRUE(app_.shell().events_named("desk-reloaded").empty());
  EXPECT_TRUE(app_.notices().empty());
}

TEST_F(MidiCommands, LearnSetsAndCancelClearsTheSlotEachTimeWithAStatus) {
  EXPECT_EQ(app_.ok("midi_learn", {{"slot", -1}}), nullptr);
  EXPECT_EQ(app_.state().midi_state->values.get().learning, -1);
  EXPECT_EQ(app_.ok("midi_learn", {{"slot", 3}}), nullptr);
  EXPECT_EQ(app_.ok("get_midi")["status"]["learningFor"], 3);
  EXPECT_EQ(app_.ok("midi_cancel_learn"), nullptr);
  EXPECT_EQ(app_.ok("midi_cancel_learn"), nullptr);
  // 2147483648 is one past the int32 maximum, so it is rejected and emits no status.
  EXPECT_EQ(app_.rejected("midi_learn", {{"slot", 2147483648LL}}).rfind("invalid args `slot`", 0), 0u);
  std::vector<json> learning;
  for (const auto& e : app_.shell().events_named("midi-status")) learning.push_back(e.payload["learningFor"]);
  // Each accepted learn or cancel emits a midi-status, even a repeated cancel; after cancel,
  // learning tests false.
  EXPECT_EQ(learning, (std::vector<json>{-1, 3, nullptr, nullptr}));
  EXPECT_FALSE(app_.state().midi_state->values.get().learning);
}

// A controller's messages through the application: learn mode swallows
// releases and captures the press; later presses reach the worker.
TEST(MidiInput, LearnsFromAPortFoundAtStartAndThenDrivesTheWorker) {
  // Channel id 2 is bound to note 60, channel 0. The two ports share the name "Pad", and sources
  // lists both.
  test::CommandApp app;
  app.write_desk_json(R"({"channels":[{"id":1},{"id":2,"midiBinding":{"kind":"note","channel":0,"number":60}}]})");
  auto ports = std::make_shared<test::FakeMidiPorts>();
  ports->set_ports({{"Pad", "pad-1"}, {"Pad", "pad-2"}});
  app.start({"tavrin"}, {}, ports);
  EXPECT_EQ(app.ok("get_midi")["status"]["sources"], json::parse(R"(["Pad","Pad"])"));

  app.ok("midi_learn", {{"slot", 3}});
  // 0x80 is a note-off for note 0x3C (60), and 0x90 with velocity 0 is a release. Learn ignores
  // both, so slot 3 is still learning.
  ASSERT_TRUE(ports->deliver("pad-1", {0x80, 0x3C, 0x40}));
  ASSERT_TRUE(ports->deliver("pad-2", {0x90, 0x3C, 0x00}));
  EXPECT_EQ(app.ok("get_midi")["status"]["learningFor"], 3);
  // Velocity 1 counts as a press and is learned as note 60, channel 0. The bound channel is not
  // selected while learning.
  ASSERT_TRUE(ports->deliver("pad-1", {0x90, 0x3C, 0x01}));
  const auto learned = app.shell().events_named("midi-learned");
  ASSERT_EQ(learned.size(), 1u);
  EXPECT_EQ(learned[0].text, R"({"slot":3,"binding":{"kind":"note","channel":0,"number":60}})");
  EXPECT_TRUE(app.shell().events_named("selected").empty());

  // Status 0xBF is a control change on MIDI channel 16, controller 0x4A (74). Learning has ended,
  // so learningFor is null.
  ASSERT_TRUE(ports->deliver("pad-2", {0xBF, 0x4A, 0x7F}));
  const auto status = app.shell().events_named("midi-status").back().payload;
  EXPECT_EQ(status, json::parse(R"({"sources":["Pad","Pad"],"learningFor":null,"lastReceived":"CC 74 · CH 16"})"));

  // The same press now selects index 1 (id 2) through the worker, so the test waits for the event.
  ASSERT_TRUE(ports->deliver("pad-1", {0x90, 0x3C, 0x40}));
  ASSERT_TRUE(test::eventually([&] { return !app.shell().events_named("selected").empty(); }));
  EXPECT_EQ(app.state().selected_channel.load(), 1u);
}

}  // namespace
}  // namespace tavrin::commands

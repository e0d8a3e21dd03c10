#include "commands/midi_input_worker.hpp"

#include "channel/runtime/channel_session.hpp"
#include "support/channel_strand.hpp"
#include "support/command_app.hpp"
#include "support/eventually.hpp"

#include <boost/asio/co_spawn.hpp>
#include <gtest/gtest.h>

namespace tavrin::commands {
namespace {

using channel::ActionType;
using nlohmann::json;

constexpr std::uint8_t kNote = 0, kCc = 1;

midi::MidiMessage cc(std::uint8_t number, std::uint8_t value, std::uint8_t channel = 0) {
  return {kCc, channel, number, value == 0, value};
}
midi::MidiMessage note_on(std::uint8_t number, std::uint8_t velocity = 100, std::uint8_t channel = 0) {
  return {kNote, channel, number, velocity == 0, velocity};
}
midi::MidiMessage note_off(std::uint8_t number, std::uint8_t channel = 0) { return {kNote, channel, number, true, 0}; }

desk::MidiBinding cc_binding(std::uint8_t number) { return {desk::MidiBindingKind::ControlChange, 0, number}; }
desk::MidiBinding note_binding(std::uint8_t number) { return {desk::MidiBindingKind::Note, 0, number}; }

app::InputItem action(ActionType type, channel::ActionValue value = {}, std::size_t channel = 0) {
  return app::ActionItem{channel, {type, std::move(value)}};
}
app::InputItem pan_tilt(std::string direction, std::int32_t pan, std::int32_t tilt, std::size_t channel = 0) {
  return action(ActionType::DrivePanTilt, channel::DrivePanTilt{std::move(direction), pan, tilt}, channel);
}
std::vector<app::InputItem> stops(std::size_t channel) {
  return {pan_tilt("stop", 1, 1, channel), action(ActionType::ZoomDrive, channel::ZoomDrive{0, 0}, channel),
          action(ActionType::FocusDrive, channel::FocusDrive{0, 0}, channel)};
}

// Channel 0 selected and online, default speeds (pan 12, tilt 10, zoom 4);
// CC 1 pan axis, CC 2 zoom position, CC 3 focus position, note 40 tilt up,
// note 41 home, note 42 preset 3, note 43 store preset 16, note 44 auto
// focus; note 50 selects channel 3 (index 2), note 52 selects channel 2
// (index 1) and is bound to panLeft too; CC 9 is bound to both zoomAxis and
// zoomTele.
MidiInputView view() {
  MidiInputView v;
  v.online = true;
  v.channel_bindings.resize(8);
  v.channel_bindings[2] = note_binding(50);
  v.channel_bindings[1] = note_binding(52);
  v.map.bindings = {{"panAxis", cc_binding(1)},     {"zoomPosition", cc_binding(2)},
                    {"focusPosition", cc_binding(3)}, {"tiltUp", note_binding(40)},
                    {"home", note_binding(41)},        {"preset3", note_binding(42)},
                    {"storePreset16", note_binding(43)}, {"toggleAutoFocus", note_binding(44)},
                    {"panLeft", note_binding(52)},     {"zoomTele", cc_binding(9)},
                    {"zoomAxis", cc_binding(9)},       {"unknownKey", cc_binding(10)}};
  return v;
}

TEST(MidiInputItems, AxisValuesHaveADeadZoneAroundTheCentre) {
  EXPECT_EQ(midi_axis_value(cc(1, 64)), 0);
  EXPECT_EQ(midi_axis_value(cc(1, 66)), 0);
  EXPECT_EQ(midi_axis_value(cc(1, 61)), 0);
  EXPECT_EQ(midi_axis_value(cc(1, 60)), -4.0 / 64);
  EXPECT_EQ(midi_axis_value(cc(1, 68)), 4.0 / 63);
  EXPECT_EQ(midi_axis_value(cc(1, 127)), 1.0);
  EXPECT_EQ(midi_axis_value(cc(1, 0)), -1.0);
  EXPECT_EQ(midi_axis_value(note_on(1)), 1.0);
  EXPECT_EQ(midi_axis_value(note_off(1)), 0.0);
}

TEST(MidiInputItems, EachMessageGivesTheItemsOfItsControl) {
  struct Case {
    const char* what;
    std::vector<midi::MidiMessage> messages;  // on one axis record; the last one's items count
    std::vector<app::InputItem> items;
  };
  const Case cases[] = {
      {"centre", {cc(1, 64)}, {pan_tilt("stop", 1, 1)}},
      {"dead zone after centre", {cc(1, 64), cc(1, 66)}, {}},
      {"full right", {cc(1, 64), cc(1, 127)}, {pan_tilt("right", 12, 1)}},
      {"full left", {cc(1, 0)}, {pan_tilt("left", 12, 1)}},
      {"tilt up held", {note_on(40)}, {pan_tilt("up", 1, 10)}},
      {"tilt up released", {note_on(40), note_off(40)}, {pan_tilt("stop", 1, 1)}},
      {"zoom position top", {cc(2, 127)}, {action(ActionType::SetZoom, 12.0)}},
      {"zoom position bottom", {cc(2, 0)}, {action(ActionType::SetZoom, 1.0)}},
      {"focus position middle", {cc(3, 64)}, {action(ActionType::SetFocusPosition, 50)}},
      {"home", {note_on(41)}, {action(ActionType::Home)}},
      {"home released", {note_off(41)}, {}},
      {"home at velocity 0", {note_on(41, 0)}, {}},
      {"preset", {note_on(42)}, {action(ActionType::RecallPreset, 3)}},
      {"store preset at value 1", {note_on(43, 1)}, {action(ActionType::StorePreset, 16)}},
      {"auto focus toggles", {note_on(44)}, {action(ActionType::SetFocusAuto, false)}},
      {"earlier control wins", {cc(9, 96)}, {action(ActionType::ZoomDrive, channel::ZoomDrive{1, 3})}},
      {"unknown key", {cc(10, 127)}, {}},
      {"unbound", {cc(11, 127)}, {}},
      {"other MIDI channel", {cc(1, 127, 1)}, {}},
      {"select", {note_on(50)}, {app::SelectItem{2}}},
      {"select after a drive", {cc(1, 127), note_on(50)}, [] {
         auto items = stops(0);
         items.push_back(app::SelectItem{2});
         return items;
       }()},
      {"select wins over a control", {note_on(52)}, {app::SelectItem{1}}},
      {"select note released works the control", {note_on(52), note_off(52)}, {pan_tilt("stop", 1, 1)}},
  };
  for (const auto& c : cases) {
    app::InputAxisState axes;
    std::vector<app::InputItem> items;
    for (const auto& message : c.messages) items = midi_input_items(view(), axes, message);
    EXPECT_EQ(items, c.items) << c.what;
  }
}

TEST(MidiInputItems, LockedPanelsAndOfflineChannelsOnlySelect) {
  struct Case {
    bool locked, online;
  };
  for (const auto& c : {Case{true, true}, Case{false, false}}) {
    MidiInputView v = view();
    v.panel_locked = c.locked;
    v.online = c.online;
    v.selected = 2;
    app::InputAxisState axes;
    axes.pan = 1;
    EXPECT_TRUE(midi_input_items(v, axes, note_on(42)).empty());
    EXPECT_TRUE(midi_input_items(v, axes, cc(1, 127)).empty());
    EXPECT_EQ(axes.pan, 1);
    // Selecting the selected channel sends no stops.
    EXPECT_EQ(midi_input_items(v, axes, note_on(50)), std::vector<app::InputItem>{app::SelectItem{2}});
    // Selecting another sends stops to an online channel only, and clears the axes.
    auto items = midi_input_items(v, axes, note_on(52));
    std::vector<app::InputItem> expected = c.online ? stops(2) : std::vector<app::InputItem>{};
    expected.push_back(app::SelectItem{1});
    EXPECT_EQ(items, expected);
    EXPECT_EQ(axes, app::InputAxisState{});
  }
}

TEST(MidiInputWorker, TakesMessagesInOrderAndSelects) {
  test::CommandApp app;
  app.start();
  app.ok("set_midi_map", {{"map", {{"bindings", {{"panAxis", {{"kind", "controlChange"}, {"channel", 0}, {"number", 1}}}}}}}});
  json channels = app.ok("get_desk")["channels"];
  channels[2]["midiBinding"] = {{"kind", "note"}, {"channel", 0}, {"number", 50}};
  app.ok("apply_configs", {{"configs", channels}});
  const auto& runtime = app.state().channels[0];
  test::run_on_strand(runtime, channel::set_channel_status(runtime, channel::ChannelStatus::Online, ""));
  app.notices();

  auto queue = std::make_shared<core::UnboundedQueue<midi::MidiMessage>>();
  // The test's application outlives the worker.
  std::shared_ptr<app::AppState> state(std::shared_ptr<void>(), &app.state());
  auto worker = boost::asio::co_spawn(app.runtime().executor(), run_midi_input_worker(state, queue),
                                      boost::asio::use_future);
  queue->push(cc(1, 127));
  queue->push(note_on(50));
  queue->close();
  worker.get();
  EXPECT_EQ(app.state().selected_channel.load(), 2u);
  ASSERT_EQ(app.shell().events_named("selected").size(), 1u);
  EXPECT_EQ(app.shell().events_named("selected")[0].text, "2");
  // The drive and the stops of channel 1 published its state; the selection
  // queued the desk notice.
  const std::vector<control::UpdateNotice> notices = app.notices();
  EXPECT_EQ(std::count(notices.begin(), notices.end(), control::UpdateNotice{control::DeskChanged{}}), 1);
  EXPECT_EQ(notices.back(), control::UpdateNotice{control::DeskChanged{}});
  EXPECT_EQ(notices.front(), control::UpdateNotice{control::ChannelChanged{0}});
  auto axes = app.run([](app::AppState& s) -> boost::asio::awaitable<app::InputAxisState> {
    co_return *co_await s.input_motion.lock();
  }(app.state()));
  EXPECT_EQ(axes, app::InputAxisState{});  // released when channel 3 was selected
}

}  // namespace
}  // namespace tavrin::commands

namespace tavrin::commands {
namespace {

// The worker that set-up starts reads what the MIDI input puts on its queue,
// and its action items go through the act command's body: a stored preset is
// recorded in the desk.
TEST(MidiInputWorker, SetUpStartsItOnTheMidiInputQueue) {
  test::CommandApp app;
  app.start();
  app.ok("set_midi_map", {{"map", {{"bindings", {{"storePreset16", {{"kind", "note"}, {"channel", 0}, {"number", 43}}}}}}}});
  const auto& runtime = app.state().channels[0];
  test::run_on_strand(runtime, channel::set_channel_status(runtime, channel::ChannelStatus::Online, ""));
  app.state().midi_state->message_sink(note_on(43, 1));
  EXPECT_TRUE(test::eventually([&] { return !app.shell().events_named("desk-reloaded").empty(); }));
  EXPECT_EQ(app.desk().channels[0].presetStored, std::set<std::int32_t>{16});
}

}  // namespace
}  // namespace tavrin::commands

#include "peers/visca_camera.hpp"
#include "support/hex.hpp"
#include "transport/visca/visca_inquiry.hpp"

namespace tavrin::commands {
namespace {

// Channel 1 reaches a stand-in camera that answers the session's probe; the
// MIDI controller's messages reach the camera as VISCA commands.
TEST(MidiInputWorker, DrivesAndStopsTheSelectedCameraAndALockedPanelOnlySelects) {
  using test::hex_bytes;
  test::ViscaCamera camera(test::ViscaCamera::Transport::EncapsulatedUdp);
  const auto probe = transport::build_visca_inquiry(channel::ReadingKind::ExposureMode);
  camera.set_inquiry_answer({probe.bytes().begin(), probe.bytes().end()}, {0x03});
  test::CommandApp app;
  app.write_desk_json(R"({"channels":[{"id":1,"host":"127.0.0.1","port":)" + std::to_string(camera.port()) +
                      R"(,"isEnabled":true,"viscaTransport":"encapsulatedUDP"},)"
                      R"({"id":3,"midiBinding":{"kind":"note","channel":0,"number":50}}]})");
  app.start();
  app.ok("set_midi_map", {{"map", {{"bindings",
                                   {{"panAxis", {{"kind", "controlChange"}, {"channel", 0}, {"number", 1}}},
                                    {"preset3", {{"kind", "note"}, {"channel", 0}, {"number", 42}}}}}}}});
  ASSERT_TRUE(test::eventually([&] {
    for (const auto& event : app.shell().events_named("channel-state"))
      if (event.payload["index"] == 0 && event.payload["state"]["status"] == "online") return true;
    return false;
  }));
  // The commands the camera received (its polls' inquiries left out).
  const auto commands = [&] {
    std::vector<test::ViscaCamera::Bytes> out;
    for (const auto& packet : camera.packets())
      if (packet.size() > 1 && packet[1] == 0x01) out.push_back(packet);
    return out;
  };
  const auto pan_stop = hex_bytes("81 01 06 01 01 01 03 03 FF");
  const auto pan_right = hex_bytes("81 01 06 01 0C 01 02 03 FF");
  const auto sink = app.state().midi_state->message_sink;

  // At rest the centre sends one stop and the dead zone nothing; full right drives.
  sink(cc(1, 64));
  sink(cc(1, 66));
  sink(cc(1, 127));
  ASSERT_TRUE(test::eventually([&] { return commands().size() >= 2; }));
  EXPECT_EQ(commands(), (std::vector<test::ViscaCamera::Bytes>{pan_stop, pan_right}));

  // Selecting channel 3 while channel 1 pans stops channel 1 first.
  sink(note_on(50));
  ASSERT_TRUE(test::eventually([&] { return !app.shell().events_named("selected").empty(); }));
  EXPECT_EQ(app.shell().events_named("selected")[0].text, "2");
  ASSERT_TRUE(test::eventually([&] { return commands().size() >= 5; }));
  EXPECT_EQ(commands(), (std::vector<test::ViscaCamera::Bytes>{pan_stop, pan_right, pan_stop,
                                                                hex_bytes("81 01 04 07 00 FF"),
                                                                hex_bytes("81 01 04 08 00 FF")}));

  // Back on channel 1, locking the panel while it pans stops the camera.
  app.ok("set_selected", {{"index", 0}});
  sink(cc(1, 127));
  ASSERT_TRUE(test::eventually([&] { return commands().size() >= 6; }));
  EXPECT_EQ(commands().back(), pan_right);
  app.ok("set_locked", {{"locked", true}});
  ASSERT_TRUE(test::eventually([&] { return commands().size() >= 9; }));
  const auto received = commands();
  EXPECT_EQ(std::vector(received.begin() + 6, received.end()),
            (std::vector<test::ViscaCamera::Bytes>{pan_stop, hex_bytes("81 01 04 07 00 FF"),
                                                   hex_bytes("81 01 04 08 00 FF")}));

  // With the panel locked, a preset button does nothing.
  const auto before = commands().size();
  sink(note_on(42));
  sink(cc(1, 127));
  sink(note_on(50));  // selecting still works, and shows the messages were taken
  ASSERT_TRUE(test::eventually([&] { return app.shell().events_named("selected").size() == 3; }));
  EXPECT_EQ(commands().size(), before);
}

}  // namespace
}  // namespace tavrin::commands

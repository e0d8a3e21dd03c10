/*
 * Checks the channel commands: apply_configs replacing the channel list, connecting and
 * disconnecting, the armed and exposure-recall flags, and selection by index. The fixture tells
 * restarts apart by the channel-state events. A stopped channel publishes offline and a started
 * one publishes connecting, so restarted_slots and running read the event log rather than the
 * sessions. Saving is checked in desk.json, the dirty mark in show-state events, and the control
 * notices. A last test uses two test VISCA cameras to show that only a port change opens a new
 * session.
 */
#include "commands/channel_commands.hpp"

#include "app/axis_drive.hpp"
#include "channel/runtime/channel_session.hpp"
#include "desk/desk_file.hpp"
#include "peers/visca_camera.hpp"
#include "support/command_app.hpp"
#include "support/eventually.hpp"
#include "transport/visca/visca_inquiry.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <set>

namespace tavrin::commands {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Channel 1 enabled at 127.0.0.1:9 (nothing answers: its attempts fail and
// are retried), channel 2 enabled with a blank host, channel 3 disabled with a
// host.
const char* const kDeskJson = R"({"channels":[
  {"id":1,"name":"Left","host":"127.0.0.1","port":9,"isEnabled":true,"password":"p1"},
  {"id":2,"host":"  ","isEnabled":true},
  {"id":3,"host":"127.0.0.3","port":9,"isEnabled":false}]})";

// Set-up waits until channel 1's first attempt has failed, then takes its events and notices, so
// each test starts from a quiet desk.
class ChannelCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.write_desk_json(kDeskJson);
    // The first attempt fails at once; the next one is an hour away, so that
    // the channel publishes nothing more while a test runs, however slowly.
    channel::ChannelTiming timing;
    timing.first_reconnect_delay = std::chrono::hours(1);
    app_.start({"tavrin"}, timing);
    // The one-hour reconnect delay means channel 1 publishes nothing more after this failure, so
    // later events come only from the commands under test.
    ASSERT_TRUE(test::eventually([this] { return status(0) == "failed"; }));
    restarted_slots();
    app_.notices();
    desk_text_ = test::read_text_file(app_.desk_json());
  }

  // Returns the last status published for the slot, or an empty string if none was published.
  std::string status(std::size_t slot) {
    std::string out;
    for (const auto& event : app_.shell().events_named("channel-state"))
      if (event.payload["index"] == slot) out = event.payload["state"]["status"];
    return out;
  }

  // Whether the slot's session runs: it published connecting since it was
  // last stopped (its attempts may have failed since).
  bool running(std::size_t slot) {
    bool started = false;
    // Later events override earlier ones, so the last offline or connecting decides.
    for (const auto& event : app_.shell().events_named("channel-state")) {
      if (event.payload["index"] != slot) continue;
      const auto& published = event.payload["state"]["status"];
      if (published == "offline") started = false;
      if (published == "connecting") started = true;
    }
    return started;
  }

  // Slots whose channel was stopped since the last call: a stop publishes
  // the channel offline.
  std::set<std::size_t> restarted_slots() {
    std::set<std::size_t> out;
    const auto events = app_.shell().events_named("channel-state");
    // Reads only the events since the previous call, then moves the mark past them.
    for (std::size_t i = seen_channel_events_; i < events.size(); ++i)
      if (events[i].payload["state"]["status"] == "offline") out.insert(events[i].payload["index"].get<std::size_t>());
    seen_channel_events_ = events.size();
    return out;
  }

  // The control notices since the last call, less channel 1's: a state it
  // publishes sends its event before its notice, so the notice of its failed
  // attempt can arrive after set-up took the notices. Whether a command
  // restarted channel 1 is read from its events (`restarted_slots`).
  std::vector<control::UpdateNotice> notices() {
    std::vector<control::UpdateNotice> out = app_.notices();
    // Drops every ChannelChanged for channel 0, not just the late one, so restarts of channel 1
    // are judged by events alone.
    std::erase(out, control::UpdateNotice{control::ChannelChanged{0}});
    return out;
  }

  // desk.json as the application reads it, passwords unsealed.
  desk::Desk saved_desk() { return desk::read_working_desk(app_.desk_json()).desk; }

  // Each show-state event counts once, so this shows how often the dirty state was sent.
  std::size_t dirty_events() { return app_.shell().events_named("show-state").size(); }

  test::CommandApp app_;
  std::size_t seen_channel_events_ = 0;
  std::string desk_text_;
};

TEST_F(ChannelCommands, SendingTheDesksChannelsBackRestartsNothingAndSavesAndMarksDirty) {
  json desk = app_.ok("get_desk");
  // The reply equals the desk that was sent, and the file is rewritten even though nothing
  // changed. The sealed password still reads back as "p1".
  const json reply = app_.ok("apply_configs", {{"configs", desk["channels"]}});
  EXPECT_EQ(reply, desk);
  EXPECT_TRUE(restarted_slots().empty());
  EXPECT_TRUE(running(0));
  EXPECT_NE(test::read_text_file(app_.desk_json()), desk_text_);  // rewritten in full
  EXPECT_EQ(saved_desk(), app_.desk());
  EXPECT_EQ(saved_desk().channels[0].password, "p1");
  EXPECT_EQ(app_.shell().events_named("show-state").back().payload["dirty"], true);
  EXPECT_EQ(notices(),
            (std::vector<control::UpdateNotice>{control::AllChannelsChanged{}, control::DeskChanged{}}));
  EXPECT_TRUE(app_.shell().events_named("desk-reloaded").empty());
}

TEST_F(ChannelCommands, OnlyAChangedConnectionRestartsItsChannel) {
  json channels = app_.ok("get_desk")["channels"];
  channels[0]["host"] = " 127.0.0.1  ";  // the same host
  channels[0]["password"] = "p2";
  channels[0]["name"] = "Renamed";
  app_.ok("apply_configs", {{"configs", channels}});
  // Host spacing, password and name are not connection changes that restart the channel, but the
  // new password reaches the runtime. The host is kept with its spacing.
  EXPECT_TRUE(restarted_slots().empty());
  EXPECT_EQ(app_.runtime_config(0).password, "p2");
  EXPECT_EQ(app_.desk().channels[0].host, " 127.0.0.1  ");

  // A new port restarts channel 1, and enabling channel 3 starts it. Both then publish connecting.
  channels[0]["port"] = 5679;
  channels[2]["isEnabled"] = true;
  app_.ok("apply_configs", {{"configs", channels}});
  EXPECT_EQ(restarted_slots(), (std::set<std::size_t>{0, 2}));
  EXPECT_EQ(app_.runtime_config(0).port, 5679);
  EXPECT_TRUE(test::eventually([this] { return running(0) && running(2); }));
  EXPECT_EQ(saved_desk().channels[0].port, 5679);

  // Disabling stops channel 1 and leaves it offline.
  channels[0]["isEnabled"] = false;
  app_.ok("apply_configs", {{"configs", channels}});
  EXPECT_EQ(restarted_slots(), std::set<std::size_t>{0});
  EXPECT_EQ(status(0), "offline");
}

TEST_F(ChannelCommands, EntriesAreNormalisedByTheirIds) {
  // Entries are placed by id into eight slots. The first of two id 3 entries wins. Ids 0 and 9 fit
  // no slot. An array is read as id, name and host. The canonCinemaEOS kind becomes genericVisca,
  // and the unknown "other" key is ignored. Slots with no entry get defaults named "CAM n".
  const json reply = app_.ok("apply_configs", {{"configs", json::parse(R"([
      {"id":5},{"id":3,"name":"First"},{"id":3,"name":"Second"},{"id":0},{"id":9},
      [6, "Six", "127.0.0.6"],
      {"id":2,"protocolKind":"canonCinemaEOS","other":1}])")}});
  // Slot 5 holds the id 6 array entry and slot 7 a default, both read from the reply in slot
  // order.
  ASSERT_EQ(reply["channels"].size(), 8u);
  EXPECT_EQ(reply["channels"][4]["name"], "CAM 1");
  EXPECT_EQ(reply["channels"][2]["name"], "First");
  EXPECT_EQ(reply["channels"][1]["protocolKind"], "genericVisca");
  EXPECT_EQ(reply["channels"][5]["name"], "Six");
  EXPECT_EQ(reply["channels"][5]["host"], "127.0.0.6");
  EXPECT_EQ(reply["channels"][7]["name"], "CAM 8");
  // Channel 1 (enabled with a host) became a default channel; channel 2 was
  // enabled with a blank host and now is not; channel 3 lost its host and
  // channel 6 gained one.
  EXPECT_EQ(restarted_slots(), (std::set<std::size_t>{0, 1, 2, 5}));
  EXPECT_EQ(app_.runtime_config(0), app_.desk().channels[0]);
}

TEST_F(ChannelCommands, AnUnreadableListIsRejectedAndChangesNothing) {
  json channels = app_.ok("get_desk")["channels"];
  const auto before = app_.desk();
  for (const auto& [field, value] : std::vector<std::pair<std::string, json>>{
           {"port", 70000}, {"isEnabled", "yes"}, {"protocolKind", "other"}, {"presetFocus", {{"x", 1}}}}) {
    json changed = channels;
    changed[0][field] = value;
    EXPECT_EQ(app_.rejected("apply_configs", {{"configs", changed}}).rfind("invalid args `configs` for command `apply_configs`: ", 0),
              0u)
        << field;
  }
  // With no configs key, the error names the missing key.
  EXPECT_EQ(app_.rejected("apply_configs"),
            "invalid args `configs` for command `apply_configs`: command apply_configs missing required key configs");
  EXPECT_EQ(app_.desk(), before);
  EXPECT_EQ(test::read_text_file(app_.desk_json()), desk_text_);
  EXPECT_EQ(dirty_events(), 0u);
  EXPECT_TRUE(restarted_slots().empty());
  EXPECT_TRUE(notices().empty());
}

TEST_F(ChannelCommands, DeskChangesMadeWhileChannelsRestartAreKept) {
  json channels = app_.ok("get_desk")["channels"];
  channels[0]["port"] = 5680;
  // Channel 1's restart waits for its lifecycle turn, which the test holds.
  auto turn = app_.run(app_.state().channels[0]->lifecycle.lock());
  auto applied = std::async(std::launch::async, [&] { return app_.call("apply_configs", {{"configs", channels}}); });
  // Waits until apply_configs holds desk_apply, which it keeps while the held lifecycle turn
  // blocks channel 1's restart.
  ASSERT_TRUE(test::eventually([&] { return !app_.state().desk_apply.try_lock(); }));
  // These edits run while apply_configs is still waiting. The result must hold them together with
  // the new port.
  app_.ok("set_speeds", {{"speeds", {{"pan", 3}, {"tilt", 4}, {"zoom", 5}}}});
  app_.ok("set_midi_map", {{"map", {{"bindings", {{"home", {{"kind", "note"}, {"channel", 0}, {"number", 60}}}}}}}});
  turn.release();
  // Once the turn is released the apply finishes, and its reply already shows the speeds set
  // meanwhile.
  const auto reply = applied.get();
  ASSERT_TRUE(reply) << reply.error();
  const desk::Desk desk = app_.desk();
  EXPECT_EQ(desk.speeds, (desk::Speeds{3, 4, 5}));
  EXPECT_EQ(desk.midiMap.bindings.size(), 1u);
  EXPECT_EQ(desk.channels[0].port, 5680);
  EXPECT_EQ(json::parse(*reply)["speeds"], json::parse(R"({"pan":3,"tilt":4,"zoom":5})"));
  EXPECT_EQ(saved_desk(), desk);
}

TEST_F(ChannelCommands, AnIndexPastTheLastChannelIsRejected) {
  // Each index-taking command rejects index 8, naming the 1-based channel 9, before it does any
  // work.
  for (const auto& [command, args] : std::vector<std::pair<std::string, json>>{
           {"connect_channel", {{"index", 8}}},
           {"disconnect_channel", {{"index", 8}}},
           {"set_exp_recall", {{"index", 8}, {"enabled", true}}},
           {"set_armed", {{"index", 8}, {"armed", true}}},
           {"set_selected", {{"index", 8}}}})
    EXPECT_EQ(app_.rejected(command, args), "no channel 9") << command;
  // A missing armed flag is rejected even for a valid index.
  EXPECT_EQ(app_.rejected("set_armed", {{"index", 1}}),
            "invalid args `armed` for command `set_armed`: command set_armed missing required key armed");
  EXPECT_EQ(test::read_text_file(app_.desk_json()), desk_text_);
  EXPECT_TRUE(restarted_slots().empty());
  EXPECT_TRUE(app_.shell().events_named("selected").empty());
}

TEST_F(ChannelCommands, ConnectAndDisconnectStartAndStopSessions) {
  // Disconnecting stops the session but keeps isEnabled, so the channel's configuration is
  // unchanged.
  EXPECT_EQ(app_.ok("disconnect_channel", {{"index", 0}}), nullptr);
  EXPECT_EQ(status(0), "offline");
  EXPECT_TRUE(app_.runtime_config(0).isEnabled);

  // Unchanged settings leave a disconnected channel stopped.
  app_.ok("apply_configs", {{"configs", app_.ok("get_desk")["channels"]}});
  restarted_slots();
  EXPECT_EQ(status(0), "offline");

  EXPECT_EQ(app_.ok("connect_channel", {{"index", 0}}), nullptr);
  EXPECT_TRUE(test::eventually([this] { return running(0); }));
  EXPECT_EQ(app_.ok("connect_channel", {{"index", 2}}), nullptr);  // disabled: stopped, left offline
  EXPECT_EQ(status(2), "offline");
  restarted_slots();

  EXPECT_EQ(app_.ok("connect_all"), nullptr);
  EXPECT_EQ(restarted_slots(), std::set<std::size_t>{0});  // the blank host and the disabled one are left alone
  EXPECT_TRUE(test::eventually([this] { return running(0); }));
}

TEST_F(ChannelCommands, FlagsAreStoredInTheDeskAndTheRuntime) {
  // The reply is the whole desk, the same as get_desk. The flag reaches the runtime and the file,
  // and one ChannelChanged notice names slot 3.
  const json reply = app_.ok("set_armed", {{"index", 3}, {"armed", true}});
  EXPECT_EQ(reply["channels"][3]["recordArmed"], true);
  EXPECT_EQ(reply, app_.ok("get_desk"));
  EXPECT_TRUE(app_.runtime_config(3).recordArmed);
  EXPECT_TRUE(saved_desk().channels[3].recordArmed);
  EXPECT_EQ(app_.shell().events_named("desk-reloaded").size(), 1u);
  // The desk-reloaded event carries null as its text.
  EXPECT_EQ(app_.shell().events_named("desk-reloaded")[0].text, "null");
  EXPECT_EQ(dirty_events(), 1u);
  EXPECT_EQ(notices(), std::vector<control::UpdateNotice>{control::ChannelChanged{3}});

  // Setting a flag never restarts the channel, and channel 1 is still running.
  EXPECT_EQ(app_.ok("set_exp_recall", {{"index", 0}, {"enabled", true}})["channels"][0]["expRecallEnabled"], true);
  EXPECT_TRUE(app_.runtime_config(0).expRecallEnabled);
  EXPECT_TRUE(saved_desk().channels[0].expRecallEnabled);
  EXPECT_EQ(dirty_events(), 1u);  // already dirty
  EXPECT_TRUE(restarted_slots().empty());
  EXPECT_TRUE(running(0));
}

TEST_F(ChannelCommands, ConcurrentFlagChangesOnOneChannelBothPersist) {
  // Each round first clears both flags, then sets them from two threads at once. Neither write may
  // undo the other in the desk, the runtime or the file.
  for (int round = 0; round < 10; ++round) {
    app_.ok("set_armed", {{"index", 4}, {"armed", false}});
    app_.ok("set_exp_recall", {{"index", 4}, {"enabled", false}});
    auto armed = std::async(std::launch::async, [&] { return app_.call("set_armed", {{"index", 4}, {"armed", true}}); });
    auto recall = std::async(std::launch::async,
                             [&] { return app_.call("set_exp_recall", {{"index", 4}, {"enabled", true}}); });
    ASSERT_TRUE(armed.get());
    ASSERT_TRUE(recall.get());
    for (const auto& channel : {app_.desk().channels[4], app_.runtime_config(4), saved_desk().channels[4]}) {
      ASSERT_TRUE(channel.recordArmed) << "round " << round;
      ASSERT_TRUE(channel.expRecallEnabled) << "round " << round;
    }
  }
}

// Channel 1 reaches a stand-in camera; every session it starts opens with the
// sequence reset.
TEST(ChannelCommandsAtACamera, OnlyANewPortProbesAgain) {
  // Both cameras speak VISCA over encapsulated UDP. Resets are counted from the packets each one
  // received.
  test::ViscaCamera first(test::ViscaCamera::Transport::EncapsulatedUdp);
  test::ViscaCamera second(test::ViscaCamera::Transport::EncapsulatedUdp);
  const auto resets = [](const test::ViscaCamera& camera) {
    const auto received = camera.received();
    return std::ranges::count_if(received, [](const auto& r) { return r.reset; });
  };
  const auto probe = transport::build_visca_inquiry(channel::ReadingKind::ExposureMode);
  // Both cameras give the same answer to the exposure-mode inquiry, so a session at either one
  // goes on polling.
  for (auto* camera : {&first, &second}) camera->set_inquiry_answer({probe.bytes().begin(), probe.bytes().end()}, {0x03});
  test::CommandApp app;
  app.write_desk_json(R"({"channels":[{"id":1,"host":"127.0.0.1","port":)" + std::to_string(first.port()) +
                      R"(,"isEnabled":true,"viscaTransport":"encapsulatedUDP"}]})");
  app.start();
  // The first session opens with exactly one reset.
  ASSERT_TRUE(first.wait_for_packets(1));
  ASSERT_EQ(resets(first), 1);
  const std::string saved = test::read_text_file(app.desk_json());

  json channels = app.ok("get_desk")["channels"];
  // Unchanged settings rewrite the file and mark the show dirty, but the running session keeps its
  // sequence, so no new reset appears.
  app.ok("apply_configs", {{"configs", channels}});
  EXPECT_NE(test::read_text_file(app.desk_json()), saved);
  EXPECT_EQ(app.shell().events_named("show-state").back().payload["dirty"], true);
  // The session goes on asking: later packets, and no new reset.
  ASSERT_TRUE(first.wait_for_packets(first.packets().size() + 3));
  EXPECT_EQ(resets(first), 1);

  // The new port starts a session at the second camera, which opens with its own reset.
  channels[0]["port"] = second.port();
  app.ok("apply_configs", {{"configs", channels}});
  ASSERT_TRUE(second.wait_for_packets(1));
  EXPECT_EQ(resets(second), 1);

  const std::string moved = test::read_text_file(app.desk_json());
  // An invalid port is rejected. The file and the runtime keep the second camera's port.
  channels[0]["port"] = 70000;
  EXPECT_EQ(app.rejected("apply_configs", {{"configs", channels}}).rfind("invalid args `configs`", 0), 0u);
  EXPECT_EQ(test::read_text_file(app.desk_json()), moved);
  EXPECT_EQ(app.runtime_config(0).port, second.port());
}

}  // namespace
}  // namespace tavrin::commands

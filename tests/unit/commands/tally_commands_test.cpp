/*
 * Drives the tally commands through a running test app and checks what each one leaves behind: the
 * stored desk settings, desk.json on disk, and the "tally" events the shell receives. Each event's
 * text is a JSON snapshot holding status, per-source states and discovered devices, so the tests
 * compare whole strings. Sources start on a background path, so tests that wait for a status poll
 * with eventually instead of reading it at once. Every test starts from a fresh app, so a case
 * that sees no events or no desk.json is seeing the state the app starts in.
 */
#include "desk/desk_json_read.hpp"
#include "desk/desk_json_write.hpp"
#include "support/command_app.hpp"
#include "support/eventually.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace tavrin::commands {
namespace {

using nlohmann::json;

// Settings whose sources open no socket here: an OBS host with a "/" in it and
// a port of 0 both end the source at once.
class TallyCommands : public ::testing::Test {
 protected:
  // Each test gets its own started app, so event lists and desk.json begin empty.
  void SetUp() override { app_.start(); }

  // Collects the text of every shell event named "tally", in the order they were published, so
  // back() is the newest snapshot.
  std::vector<std::string> tally_texts() {
    std::vector<std::string> out;
    for (const auto& event : app_.shell().events_named("tally")) out.push_back(event.text);
    return out;
  }

  test::CommandApp app_;
};

TEST_F(TallyCommands, ApplyStoresSavesAndRestartsOnlyOnAChange) {
  const json config = {{"kind", "obs"}, {"host", " obs.local/x "}, {"port", 4455}, {"password", "pw"}};
  // A successful apply answers with JSON null.
  EXPECT_EQ(app_.ok("apply_tally", {{"config", config}}), json(nullptr));
  // The host is stored exactly as sent, surrounding spaces and all; only the source's own check
  // rejects it later.
  const desk::TallyConfig stored{desk::TallyKind::Obs, " obs.local/x ", 4455, "pw"};
  EXPECT_EQ(app_.desk().tally, stored);
  const std::string bad_address = R"({"status":"Bad OBS address","states":{},"discoveredRelvo":[]})";
  // The source fails on its own thread, so the test waits until the newest snapshot reports the
  // bad address.
  EXPECT_TRUE(test::eventually([&] { return tally_texts().back() == bad_address; }));
  // "Connecting…" comes first unless the source's report overtook it.
  const std::string connecting = R"({"status":"Connecting…","states":{},"discoveredRelvo":[]})";
  // Only these two snapshots may have appeared; any other text fails and is printed.
  for (const auto& text : tally_texts()) EXPECT_TRUE(text == connecting || text == bad_address) << text;
  EXPECT_EQ(app_.ok("get_tally"),
            json::parse(R"({"config":{"kind":"obs","host":" obs.local/x ","port":4455,"password":"pw"},)"
                        R"("snapshot":{"status":"Bad OBS address","states":{},"discoveredRelvo":[]}})"));

  // The settings it runs already: desk.json is written again, nothing restarts.
  const auto published = tally_texts().size();
  // Deleting desk.json first shows that an unchanged apply still saves, while the event count
  // shows it publishes nothing new.
  std::filesystem::remove(app_.desk_json());
  app_.ok("apply_tally", {{"config", config}});
  EXPECT_TRUE(std::filesystem::exists(app_.desk_json()));
  EXPECT_EQ(tally_texts().size(), published);

  // A missing password reads back as the empty string, and port 0 makes the ATEM source stop with
  // "Bad ATEM port".
  app_.ok("apply_tally", {{"config", {{"kind", "atem"}, {"host", "switcher"}, {"port", 0}}}});
  EXPECT_EQ(app_.desk().tally, (desk::TallyConfig{desk::TallyKind::Atem, "switcher", 0, ""}));
  const std::string bad_port = R"({"status":"Bad ATEM port","states":{},"discoveredRelvo":[]})";
  EXPECT_TRUE(test::eventually([&] { return tally_texts().back() == bad_port; }));

  // Applying tally settings leaves the show untouched: it stays untitled, unsaved and not dirty.
  EXPECT_EQ(app_.ok("show_state"), json::parse(R"({"name":"Untitled","path":null,"dirty":false})"));
  EXPECT_TRUE(app_.notices().size() >= 2) << "every snapshot tells the control port's clients";
}

// Each call stores, saves and applies under one lock: whichever comes last
// holds in desk.json, the desk and the hub alike.
TEST_F(TallyCommands, ConcurrentAppliesLeaveDeskJsonAndTheHubAgreeing) {
  // Three rounds of twenty racing callers; the round number in the host makes each round's
  // settings differ from the last one's.
  for (int round = 0; round < 3; ++round) {
    std::vector<std::thread> callers;
    for (int i = 0; i < 20; ++i) {
      // Each caller in a round uses a different port, so the winner can be told apart from the
      // others.
      const json config = {{"kind", "obs"}, {"host", "obs/" + std::to_string(round)}, {"port", 4455 + i}};
      callers.emplace_back([this, config] { app_.ok("apply_tally", {{"config", config}}); });
    }
    for (auto& caller : callers) caller.join();
    const json running = app_.ok("get_tally")["config"];
    // desk.json, the desk and the running hub must all hold the same single caller's settings,
    // whichever finished last.
    EXPECT_EQ(json::parse(test::read_text_file(app_.desk_json()))["tally"], running) << round;
    EXPECT_EQ(json::parse(desk::serialize_tally_config(app_.desk().tally)), running) << round;
  }
}

TEST_F(TallyCommands, AnEmptyConfigIsTheDefaultAndStopsTheSource) {
  app_.ok("apply_tally", {{"config", {{"kind", "obs"}, {"host", "obs/x"}}}});
  // An empty object takes every field's default, which is the default TallyConfig with kind none.
  app_.ok("apply_tally", {{"config", json::object()}});
  EXPECT_EQ(app_.desk().tally, desk::TallyConfig{});
  // With the default settings the hub reports "Off" rather than an error.
  EXPECT_EQ(tally_texts().back(), R"({"status":"Off","states":{},"discoveredRelvo":[]})");
}

TEST_F(TallyCommands, ReconnectRestartsWhatIsRunningEvenKindNone) {
  // Reconnecting with nothing configured still restarts the kind-none source, which publishes
  // exactly one "Off" snapshot.
  EXPECT_EQ(app_.ok("reconnect_tally"), json(nullptr));
  EXPECT_EQ(tally_texts(), std::vector<std::string>{R"({"status":"Off","states":{},"discoveredRelvo":[]})"});
  app_.ok("apply_tally", {{"config", {{"kind", "obs"}, {"host", "obs/x"}}}});
  const auto bad_address = [&] { return app_.ok("get_tally")["snapshot"]["status"] == "Bad OBS address"; };
  ASSERT_TRUE(test::eventually(bad_address));
  const auto published = tally_texts().size();
  app_.ok("reconnect_tally");
  // A reconnect publishes at least one new snapshot even though the settings did not change.
  EXPECT_GT(tally_texts().size(), published);
  EXPECT_TRUE(test::eventually(bad_address)) << "the source ran again";
}

TEST_F(TallyCommands, AMalformedConfigIsRejectedAndChangesNothing) {
  // A port above 65535, an unknown kind, a non-string host and a config that is not an object are
  // each refused with a non-empty message.
  for (const json& config : {json{{"port", 70000}}, json{{"kind", "switcher"}}, json{{"host", 5}}, json("vMix")}) {
    EXPECT_NE(app_.rejected("apply_tally", {{"config", config}}), "") << config;
  }
  // Leaving out "config" altogether is refused too.
  EXPECT_FALSE(app_.rejected("apply_tally").empty());
  EXPECT_EQ(app_.desk().tally, desk::TallyConfig{});
  // Refused applies publish nothing and never create desk.json.
  EXPECT_TRUE(tally_texts().empty());
  EXPECT_FALSE(std::filesystem::exists(app_.desk_json()));
}

}  // namespace
}  // namespace tavrin::commands

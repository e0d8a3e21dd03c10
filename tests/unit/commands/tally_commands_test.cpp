#include "desk/desk_json_read.hpp"
#include "support/command_app.hpp"
#include "support/eventually.hpp"

#include <gtest/gtest.h>

namespace tavrin::commands {
namespace {

using nlohmann::json;

// Kinds whose sources open no socket here: OBS (not built in) and a port of 0.
class TallyCommands : public ::testing::Test {
 protected:
  void SetUp() override { app_.start(); }

  std::vector<std::string> tally_texts() {
    std::vector<std::string> out;
    for (const auto& event : app_.shell().events_named("tally")) out.push_back(event.text);
    return out;
  }

  test::CommandApp app_;
};

TEST_F(TallyCommands, ApplyStoresSavesAndRestartsOnlyOnAChange) {
  const json config = {{"kind", "obs"}, {"host", " obs.local "}, {"port", 4455}, {"password", "pw"}};
  EXPECT_EQ(app_.ok("apply_tally", {{"config", config}}), json(nullptr));
  const desk::TallyConfig stored{desk::TallyKind::Obs, " obs.local ", 4455, "pw"};
  EXPECT_EQ(app_.desk().tally, stored);
  EXPECT_EQ(tally_texts(),
            std::vector<std::string>{R"({"status":"Connecting…","states":{},"discoveredRelvo":[]})"});
  EXPECT_EQ(app_.ok("get_tally"),
            json::parse(R"({"config":{"kind":"obs","host":" obs.local ","port":4455,"password":"pw"},)"
                        R"("snapshot":{"status":"Connecting…","states":{},"discoveredRelvo":[]}})"));

  // The settings it runs already: desk.json is written again, nothing restarts.
  std::filesystem::remove(app_.desk_json());
  app_.ok("apply_tally", {{"config", config}});
  EXPECT_TRUE(std::filesystem::exists(app_.desk_json()));
  EXPECT_EQ(tally_texts().size(), 1u);

  app_.ok("apply_tally", {{"config", {{"kind", "atem"}, {"host", "switcher"}, {"port", 0}}}});
  EXPECT_EQ(app_.desk().tally, (desk::TallyConfig{desk::TallyKind::Atem, "switcher", 0, ""}));
  const std::string bad_port = R"({"status":"Bad ATEM port","states":{},"discoveredRelvo":[]})";
  EXPECT_TRUE(test::eventually([&] { return tally_texts().back() == bad_port; }));

  EXPECT_EQ(app_.ok("show_state"), json::parse(R"({"name":"Untitled","path":null,"dirty":false})"));
  EXPECT_TRUE(app_.notices().size() >= 2) << "every snapshot tells the control port's clients";
}

TEST_F(TallyCommands, AnEmptyConfigIsTheDefaultAndStopsTheSource) {
  app_.ok("apply_tally", {{"config", {{"kind", "obs"}, {"host", "obs"}}}});
  app_.ok("apply_tally", {{"config", json::object()}});
  EXPECT_EQ(app_.desk().tally, desk::TallyConfig{});
  EXPECT_EQ(tally_texts().back(), R"({"status":"Off","states":{},"discoveredRelvo":[]})");
}

TEST_F(TallyCommands, ReconnectRestartsWhatIsRunningEvenKindNone) {
  EXPECT_EQ(app_.ok("reconnect_tally"), json(nullptr));
  EXPECT_EQ(tally_texts(), std::vector<std::string>{R"({"status":"Off","states":{},"discoveredRelvo":[]})"});
  app_.ok("apply_tally", {{"config", {{"kind", "obs"}, {"host", "obs"}}}});
  app_.ok("reconnect_tally");
  EXPECT_EQ(tally_texts().size(), 3u);
  EXPECT_EQ(app_.ok("get_tally")["snapshot"]["status"], "Connecting…");
}

TEST_F(TallyCommands, AMalformedConfigIsRejectedAndChangesNothing) {
  for (const json& config : {json{{"port", 70000}}, json{{"kind", "switcher"}}, json{{"host", 5}}, json("vMix")}) {
    EXPECT_NE(app_.rejected("apply_tally", {{"config", config}}), "") << config;
  }
  EXPECT_FALSE(app_.rejected("apply_tally").empty());
  EXPECT_EQ(app_.desk().tally, desk::TallyConfig{});
  EXPECT_TRUE(tally_texts().empty());
  EXPECT_FALSE(std::filesystem::exists(app_.desk_json()));
}

}  // namespace
}  // namespace tavrin::commands

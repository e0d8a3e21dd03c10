/*
 * Drives the OBS tally source against a local WebSocket server peer and checks the messages it
 * sends, the tally states it emits and its statuses. set_up_scenes gives every test the same
 * scenes, with Scene1 on program. messages() and request_id() wait on the server's record of the
 * last connection, and source_statuses() condenses the rig's snapshots for comparison. Several
 * tests hold the server's answers and release them in a chosen order, checking that answers for
 * scenes no longer current are ignored. Others cover authentication, bad addresses, failed or
 * stalled openings, closes and the message size limit.
 */
#include "peers/obs_server.hpp"
#include "tally/obs_session.hpp"
#include "tally/obs_tally.hpp"
#include "tally_rig.hpp"
#include "support/tally_states.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace tavrin::tally {
namespace {

using nlohmann::json;
using test::ObsSceneItem;
using test::ObsServer;
using test::has_states;
using test::TallyRig;
using namespace test::tally_states;

// True if any emitted snapshot, not only the last one, carried exactly these states.
bool ever_had(const std::vector<TallySnapshot>& all, const TallyStates& states) {
  return std::ranges::any_of(all, [&](const auto& snapshot) { return snapshot.states == states; });
}

// The scenes every test starts from: program "Scene1" holds Cam1, a hidden
// Cam2 and the group Grp with G1 in it.
void set_up_scenes(ObsServer& server) {
  server.set_scene("Scene1", {{"Cam1"}, {"Cam2", false}, {"Grp", true, true}});
  // The scene named after the group supplies the group's members.
  server.set_scene("Grp", {{"G1"}});
  server.set_scene("Scene2", {{"Cam1"}, {"Cam3"}});
  server.set_scene("Scene3", {{"Cam4"}});
  server.set_program("Scene1");
}

// Cam2 is absent because it is hidden, while both the group and its member G1 are on program.
const TallyStates kScene1{{"Cam1", Program}, {"G1", Program}, {"Grp", Program}};

// The messages the last connection sent, once at least `count` are in.
std::vector<json> messages(const ObsServer& server, std::size_t count) {
  // The wait's result is ignored, so on a time-out the list may be shorter than `count` and
  // callers check its size.
  server.wait_for([&] {
    const auto all = server.received();
    return !all.empty() && all.back().size() >= count;
  });
  const auto all = server.received();
  // Returns an empty list when no connection was ever made.
  return all.empty() ? std::vector<json>{} : all.back();
}

// The statuses the source set, in order, leaving out repeats. The hub's own
// "Connecting…" is left out too: a source's first report taken right after it
// may be emitted in its place.
std::vector<std::string> source_statuses(const std::vector<TallySnapshot>& all) {
  std::vector<std::string> out;
  for (const auto& snapshot : all)
    if (snapshot.status != "Connecting…" && (out.empty() || out.back() != snapshot.status))
      out.push_back(snapshot.status);
  return out;
}
std::vector<std::string> source_statuses(const TallyRig& rig) { return source_statuses(rig.emitted()); }

// The first `count` of them.
std::vector<std::string> first_statuses(const TallyRig& rig, std::size_t count) {
  auto all = source_statuses(rig);
  // Only shortens the list: one shorter than `count` is returned as it is.
  all.resize(std::min(all.size(), count));
  return all;
}

std::string lower(std::string text) {
  // Lower-cases byte by byte through unsigned char, so header names can be searched without regard
  // to case.
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

TEST(ObsTally, IdentifiesAndFollowsProgramGroupsAndStudioMode) {
  ObsServer server;
  set_up_scenes(server);
  TallyRig rig;
  rig.apply(desk::TallyKind::Obs, "127.0.0.1", server.port());

  // The list of the scene first, then the group's members with it.
  ASSERT_TRUE(rig.wait_for([](const auto& all) { return has_states(all, kScene1); }));
  EXPECT_TRUE(ever_had(rig.emitted(), {{"Cam1", Program}, {"Grp", Program}}));
  EXPECT_EQ(source_statuses(rig), (std::vector<std::string>{"OBS connecting…", "OBS connected"}));

  // The first connection's upgrade request must ask for a WebSocket and must name no subprotocol.
  const auto upgrade = lower(server.upgrades().at(0));
  EXPECT_NE(upgrade.find("upgrade: websocket"), std::string::npos);
  EXPECT_EQ(upgrade.find("sec-websocket-protocol"), std::string::npos);
  // The first four messages are Identify, two requests with numbered ids and then a request naming
  // Scene1.
  const auto sent = messages(server, 4);
  ASSERT_GE(sent.size(), 4u);
  // Identify is compared whole, so any change to its RPC version or subscription value shows here.
  EXPECT_EQ(sent[0], (json{{"op", 1}, {"d", {{"rpcVersion", 1}, {"eventSubscriptions", 1157}}}}));
  // Request ids are numbered in the order they are sent, tavrin-1 then tavrin-2.
  EXPECT_EQ(sent[1], (json{{"op", 6}, {"d", {{"requestType", "GetCurrentProgramScene"}, {"requestId", "tavrin-1"}}}}));
  EXPECT_EQ(sent[2], (json{{"op", 6}, {"d", {{"requestType", "GetStudioModeEnabled"}, {"requestId", "tavrin-2"}}}}));
  EXPECT_EQ(sent[3]["d"]["requestData"], (json{{"sceneName", "Scene1"}}));

  // Studio mode on: the preview scene's sources, Cam1 staying on program.
  server.set_preview("Scene2");
  server.set_studio_mode(true);
  // The source learns of the change only from the event. The server state set before it answers
  // the requests that follow.
  server.send_event("StudioModeStateChanged", {{"studioModeEnabled", true}});
  TallyStates with_preview = kScene1;
  // Cam3 is only in Scene2, so it alone gets Preview. Cam1 is in both scenes and stays on Program.
  with_preview["Cam3"] = Preview;
  ASSERT_TRUE(rig.wait_for([&](const auto& all) { return has_states(all, with_preview); }));

  // Studio mode off: every preview entry goes.
  server.set_studio_mode(false);
  server.send_event("StudioModeStateChanged", {{"studioModeEnabled", false}});
  ASSERT_TRUE(rig.wait_for([](const auto& all) { return has_states(all, kScene1); }));
  // Turning studio mode on and then off leaves the connected status in place.
  EXPECT_EQ(rig.statuses().back(), "OBS connected");
}

TEST(ObsTally, AuthenticatesAndReadsBinaryFrames) {
  // The server requires the password and sends its frames as binary.
  ObsServer server({.password = "secret", .binary = true});
  set_up_scenes(server);
  TallyRig rig;
  rig.apply(desk::TallyKind::Obs, "127.0.0.1", server.port(), "secret");
  ASSERT_TRUE(rig.wait_for([](const auto& all) { return has_states(all, kScene1); }));
  const auto identify = messages(server, 1).at(0);
  // The authentication value is compared as a fixed literal expected for this password and server
  // setup.
  EXPECT_EQ(identify["d"]["authentication"], "Bo5CDiSjRKEpgySZZWftz7Z2m43GU/I++ihDwSuS8WQ=");
  // No status text may contain the password.
  for (const auto& snapshot : rig.emitted()) EXPECT_EQ(snapshot.status.find("secret"), std::string::npos);
}

TEST(ObsTally, AMissingPasswordSendsNoIdentify) {
  ObsServer server({.password = "secret"});
  TallyRig rig;
  rig.apply(desk::TallyKind::Obs, "127.0.0.1", server.port());
  ASSERT_TRUE(rig.wait_for_status("OBS needs a password"));
  EXPECT_EQ(source_statuses(rig), (std::vector<std::string>{"OBS connecting…", "OBS needs a password"}));
  // The connection was made, but the source sent nothing over it.
  EXPECT_EQ(server.received().at(0), std::vector<json>{});
}

TEST(ObsTally, AWrongPasswordIsReportedAndRetriedWithTheStatesKept) {
  ObsServer server({.password = "secret"});
  TallyRig rig;
  rig.apply(desk::TallyKind::Obs, "127.0.0.1", server.port(), "wrong");
  // A second connection shows the retry after the failure.
  ASSERT_TRUE(server.wait_for([&] { return server.connections() >= 2; }));
  ASSERT_TRUE(rig.wait_for([](const auto& all) { return source_statuses(all).size() >= 4; }));
  EXPECT_EQ(first_statuses(rig, 4), (std::vector<std::string>{"OBS connecting…", "OBS: Authentication failed.",
                                                              "OBS reconnecting…", "OBS connecting…"}));
  // No snapshot ever carried states, since no scenes were set up and authentication never
  // succeeded.
  for (const auto& snapshot : rig.emitted()) EXPECT_TRUE(snapshot.states.empty());
}

TEST(ObsTally, BadAddressesEndTheSourceWithoutConnecting) {
  ObsServer server;
  for (const auto& [host, port] : std::vector<std::pair<std::string, std::uint16_t>>{
           {"127.0.0.1/x", server.port()}, {"obs/x", server.port()}, {"127.0 .0.1", server.port()}, {"127.0.0.1", 0}}) {
    TallyRig rig;
    rig.apply(desk::TallyKind::Obs, host, port);
    ASSERT_TRUE(rig.wait_for_status("Bad OBS address")) << host;
    EXPECT_EQ(source_statuses(rig), std::vector<std::string>{"Bad OBS address"}) << host;
  }
  EXPECT_EQ(server.connections(), 0);
}

TEST(ObsTally, AFailedOpeningIsReportedAndRetried) {
  std::uint16_t closed_port = 0;
  {
    boost::asio::io_context io;
    // Binds a TCP acceptor to an ephemeral port and closes it at the end of the block, leaving a
    // port with nothing listening on it.
    boost::asio::ip::tcp::acceptor probe(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    closed_port = probe.local_endpoint().port();
  }
  // The host goes into the address unchanged: an IPv6 address without
  // brackets makes one the client cannot use.
  for (const auto& [host, failure] : std::vector<std::pair<std::string, std::string>>{
           {"127.0.0.1", "OBS: Connection refused"},
           {"::1", "OBS: Cannot use the address ws://::1:" + std::to_string(closed_port)}}) {
    TallyRig rig;
    rig.apply(desk::TallyKind::Obs, host, closed_port);
    ASSERT_TRUE(rig.wait_for([](const auto& all) { return source_statuses(all).size() >= 4; })) << host;
    EXPECT_EQ(first_statuses(rig, 4),
              (std::vector<std::string>{"OBS connecting…", failure, "OBS reconnecting…", "OBS connecting…"}));
  }
}

TEST(ObsTally, AnUpgradeThatNeverCompletesTimesOut) {
  // The server accepts the TCP connection but is set to stall the WebSocket upgrade.
  ObsServer server({.stall_upgrade = true});
  TallyRig rig;
  rig.apply(desk::TallyKind::Obs, "127.0.0.1", server.port());
  ASSERT_TRUE(server.wait_for([&] { return server.connections() >= 2; }));
  ASSERT_TRUE(rig.wait_for([](const auto& all) { return source_statuses(all).size() >= 4; }));
  EXPECT_EQ(first_statuses(rig, 4), (std::vector<std::string>{"OBS connecting…", "OBS: connection timed out",
                                                              "OBS reconnecting…", "OBS connecting…"}));
}

// The requestId of the request at `index` of the last connection, once it is in.
std::string request_id(const ObsServer& server, std::size_t index) {
  const auto sent = messages(server, index + 1);
  // Returns an empty string when the message never arrived or carries no requestId.
  return sent.size() > index ? sent[index]["d"].value("requestId", "") : "";
}

TEST(ObsTally, AnswersForASceneTheProgramHasLeftAreIgnored) {
  ObsServer server;
  set_up_scenes(server);
  TallyRig rig;
  rig.apply(desk::TallyKind::Obs, "127.0.0.1", server.port());
  ASSERT_TRUE(rig.wait_for([](const auto& all) { return has_states(all, kScene1); }));
  // `before` is the index of the next request that the last connection will send.
  const auto before = messages(server, 5).size();  // Identify, 3 requests, the group list

  // The cut to Scene3 waits for the answer about Scene2, which it makes late.
  server.hold_answers();
  server.send_event("CurrentProgramSceneChanged", {{"sceneName", "Scene2"}});
  server.send_event("CurrentProgramSceneChanged", {{"sceneName", "Scene3"}});
  // Releasing the Scene2 answer lets the waiting Scene3 request go out, so exactly two requests
  // follow `before`.
  server.release(request_id(server, before));
  const auto asked = messages(server, before + 2);
  ASSERT_EQ(asked.size(), before + 2);
  EXPECT_EQ(asked[before + 1]["d"]["requestData"], (json{{"sceneName", "Scene3"}}));
  server.release(asked[before + 1]["d"]["requestId"]);
  ASSERT_TRUE(rig.wait_for([](const auto& all) { return has_states(all, {{"Cam4", Program}}); }));
  // Cam3 is only in Scene2, so its absence from every snapshot shows that the late Scene2 answer
  // was dropped.
  EXPECT_FALSE(std::ranges::any_of(rig.emitted(), [](const auto& snapshot) { return snapshot.states.contains("Cam3"); }));
}

TEST(ObsTally, StudioModeTurnedOffWinsOverALatePreviewAnswer) {
  ObsServer server;
  set_up_scenes(server);
  server.set_preview("Scene2");
  TallyRig rig;
  rig.apply(desk::TallyKind::Obs, "127.0.0.1", server.port());
  ASSERT_TRUE(rig.wait_for([](const auto& all) { return has_states(all, kScene1); }));
  const auto before = messages(server, 5).size();

  // Studio mode on: the preview scene's answer (naming Scene2) is held back
  // while studio mode goes off again.
  server.hold_answers();
  server.set_studio_mode(true);
  server.send_event("StudioModeStateChanged", {{"studioModeEnabled", true}});
  // Turning studio mode on makes the source send a request, whose id is kept so it can be released
  // later.
  const auto preview = request_id(server, before);
  ASSERT_FALSE(preview.empty());
  server.set_studio_mode(false);
  server.send_event("StudioModeStateChanged", {{"studioModeEnabled", false}});
  // Answers flow again before the held preview answer is let out, so that answer arrives after
  // studio mode is already off.
  server.hold_answers(false);
  server.release(preview);

  // A cut after it: its tally arrives with no preview entry beside it.
  server.set_program("Scene3");
  server.send_event("CurrentProgramSceneChanged", {{"sceneName", "Scene3"}});
  ASSERT_TRUE(rig.wait_for([](const auto& all) { return has_states(all, {{"Cam4", Program}}); }));
  // Cam3 would appear only if the late preview answer had been applied.
  for (const auto& snapshot : rig.emitted()) EXPECT_FALSE(snapshot.states.contains("Cam3"));
}

TEST(ObsTally, ACutRightAfterConnectingWinsOverTheFirstProgramAnswer) {
  // Runs once with the stale Scene1 answer released before the cut's answer, and once with it
  // released after.
  for (const bool late_answer_first : {true, false}) {
    ObsServer server;
    set_up_scenes(server);
    server.set_scene("Scene3", {{"Cam4"}, {"Cam5"}});
    server.hold_answers();
    TallyRig rig;
    rig.apply(desk::TallyKind::Obs, "127.0.0.1", server.port());
    // Identify, GetCurrentProgramScene (answered with Scene1, held), GetStudioModeEnabled.
    const auto program = request_id(server, 1);
    ASSERT_FALSE(program.empty());
    server.set_program("Scene3");
    server.send_event("CurrentProgramSceneChanged", {{"sceneName", "Scene3"}});
    // Index 3 is the request the cut to Scene3 sent, after Identify and the two opening requests.
    const auto cut = request_id(server, 3);
    ASSERT_FALSE(cut.empty());
    server.hold_answers(false);
    server.release(late_answer_first ? program : cut);
    server.release(late_answer_first ? cut : program);

    // An item of Scene3 shown: only a source that follows Scene3 asks for it.
    server.set_scene("Scene3", {{"Cam4"}, {"Cam5"}, {"Cam6"}});
    server.send_event("SceneItemEnableStateChanged", {{"sceneName", "Scene3"}});
    ASSERT_TRUE(rig.wait_for([](const auto& all) {
      return has_states(all, {{"Cam4", Program}, {"Cam5", Program}, {"Cam6", Program}});
    })) << late_answer_first;
    // Cam1 is in Scene1, so its absence in either order shows that the held Scene1 answer never
    // reached the tally.
    for (const auto& snapshot : rig.emitted()) EXPECT_FALSE(snapshot.states.contains("Cam1")) << late_answer_first;
  }
}

// A burst of cuts while OBS is slow to answer: one scene list in flight, the
// last cut waiting behind it, the connection kept.
TEST(ObsTally, ABurstOfCutsEndsOnTheLastSceneWithTheConnectionKept) {
  ObsServer server;
  set_up_scenes(server);
  server.set_scene("Scene4", {{"Cam5"}});
  TallyRig rig;
  rig.apply(desk::TallyKind::Obs, "127.0.0.1", server.port());
  ASSERT_TRUE(rig.wait_for([](const auto& all) { return has_states(all, kScene1); }));
  const auto before = messages(server, 5).size();  // all answered

  server.hold_answers();
  // The 999 cuts alternate between Scene2 and Scene1, starting and ending on Scene2, before the
  // final cut to Scene3.
  for (int n = 0; n < 999; ++n)
    server.send_event("CurrentProgramSceneChanged", {{"sceneName", n % 2 == 0 ? "Scene2" : "Scene1"}});
  server.set_program("Scene3");
  server.send_event("CurrentProgramSceneChanged", {{"sceneName", "Scene3"}});
  // A preview cut after the burst: its request is sent at once, after
  // whatever the burst sent.
  server.send_event("CurrentPreviewSceneChanged", {{"sceneName", "Scene4"}});
  // Waits until the last message sent names Scene4, which is the preview request.
  ASSERT_TRUE(server.wait_for([&] {
    const auto all = server.received();
    return !all.empty() && !all.back().empty() &&
           all.back().back()["d"].value("requestData", json()) == json{{"sceneName", "Scene4"}};
  }));
  const auto asked = server.received().back();
  // Only two requests followed the burst: the first cut's Scene2 list, still unanswered, and the
  // Scene4 preview request.
  ASSERT_EQ(asked.size(), before + 2);
  EXPECT_EQ(asked[before]["d"]["requestData"], (json{{"sceneName", "Scene2"}}));

  server.hold_answers(false);
  server.release(asked[before]["d"]["requestId"]);
  ASSERT_TRUE(rig.wait_for([](const auto& all) { return has_states(all, {{"Cam4", Program}}); }));
  // Releasing the Scene2 answer lets exactly one more request go out, the one for the last cut,
  // Scene3.
  EXPECT_EQ(server.received().back().size(), before + 3);
  EXPECT_EQ(server.connections(), 1);
  EXPECT_EQ(source_statuses(rig).back(), "OBS connected");
}

TEST(ObsTally, ACloseIsReportedAndTheStatesStayUntilTheNextConnection) {
  // A close with a reason reports that reason. An empty reason and an abrupt close both report
  // connection closed.
  struct Case {
    std::string reason;
    bool abrupt;
    std::string status;
  } cases[] = {
      {"Server stopping.", false, "OBS: Server stopping."},
      {"", false, "OBS: connection closed"},
      {"", true, "OBS: connection closed"},
  };
  for (const auto& c : cases) {
    ObsServer server;
    set_up_scenes(server);
    TallyRig rig;
    rig.apply(desk::TallyKind::Obs, "127.0.0.1", server.port());
    ASSERT_TRUE(rig.wait_for([](const auto& all) { return has_states(all, kScene1); }));
    server.close_connections(c.reason, c.abrupt);
    ASSERT_TRUE(rig.wait_for([&](const auto& all) {
      // Two OBS connected statuses mean a new connection opened after the close.
      return std::ranges::count(source_statuses(all), "OBS connected") >= 2;
    })) << c.status;
    const auto emitted = rig.emitted();
    // The first snapshot carrying this case's close status.
    const auto closed = std::ranges::find(emitted, c.status, &TallySnapshot::status);
    ASSERT_NE(closed, emitted.end()) << c.status;
    // Kept until the next connection's first list.
    for (auto it = closed; it != emitted.end() && it->status != "OBS connected"; ++it)
      EXPECT_EQ(it->states, kScene1) << it->status;
  }
}

TEST(ObsTally, BinaryFramesAreDecodedWithInvalidBytesReplaced) {
  ObsServer server;
  set_up_scenes(server);
  TallyRig rig;
  rig.apply(desk::TallyKind::Obs, "127.0.0.1", server.port());
  ASSERT_TRUE(rig.wait_for([](const auto& all) { return has_states(all, kScene1); }));
  const auto before = messages(server, 5).size();
  // The 0xFF byte is not valid UTF-8, and the frame is sent as binary.
  server.send_frame("{\"op\":5,\"d\":{\"eventType\":\"CurrentProgramSceneChanged\",\"eventData\":{\"sceneName\":\"Sc\xffne\"}}}",
                    true);
  const auto sent = messages(server, before + 1);
  ASSERT_EQ(sent.size(), before + 1);
  // The invalid byte comes back as U+FFFD, encoded EF BF BD, in the scene name the source then
  // asks about.
  EXPECT_EQ(sent.back()["d"]["requestData"]["sceneName"], "Sc\xEF\xBF\xBDne");
}

TEST(ObsTally, AMessageOverTheLimitEndsTheConnection) {
  ObsServer server;
  set_up_scenes(server);
  TallyRig rig;
  rig.apply(desk::TallyKind::Obs, "127.0.0.1", server.port());
  ASSERT_TRUE(rig.wait_for([](const auto& all) { return has_states(all, kScene1); }));
  const auto before = messages(server, 5).size();

  // One of exactly the limit is read (and, not being JSON, ignored).
  server.send_frame(std::string(kObsMessageLimit, ' '), false);
  server.send_event("CurrentProgramSceneChanged", {{"sceneName", "Scene3"}});
  ASSERT_TRUE(rig.wait_for([](const auto& all) { return has_states(all, {{"Cam4", Program}}); }));
  // Only the Scene3 request was added, so the frame at the limit caused no message.
  EXPECT_EQ(messages(server, before + 1).size(), before + 1);
  EXPECT_EQ(server.connections(), 1);

  // One byte over the limit ends the connection, which shows when the server sees a second
  // connection.
  server.send_frame(std::string(kObsMessageLimit + 1, ' '), false);
  ASSERT_TRUE(server.wait_for([&] { return server.connections() >= 2; }));
  const auto statuses = source_statuses(rig);
  // The status just before OBS reconnecting… is the failure. It must carry the OBS: prefix and a
  // reason other than a plain close.
  const auto failure = std::ranges::find(statuses, "OBS reconnecting…") - 1;
  EXPECT_TRUE(failure->starts_with("OBS: ")) << *failure;
  EXPECT_NE(*failure, "OBS: connection closed");
}

}  // namespace
}  // namespace tavrin::tally

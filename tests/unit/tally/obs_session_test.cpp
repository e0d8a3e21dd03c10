/*
 * Tests the tally session for a JSON message protocol. handle_obs_message feeds one text into an
 * ObsSession and returns actions: texts to send, a status line or a tally map. After the op 2
 * message the session asks for the program scene and studio mode. It then asks for each shown
 * scene's item list and each enabled group's list, and reports enabled sources as Program or
 * Preview. Requests take ids tavrin-1, tavrin-2 and so on in send order. pending_requests ties
 * each answer to its question, so stale or unknown answers are dropped and each question has one
 * request in flight.
 */
#include "tally/obs_session.hpp"
#include "support/tally_states.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tavrin::tally {
namespace {

using nlohmann::json;
using namespace test::tally_states;

// The JSON of every text the actions send, in order.
std::vector<json> sent(const ObsActions& actions) {
  std::vector<json> out;
  for (const auto& action : actions)
    if (auto* send = std::get_if<ObsSendText>(&action)) out.push_back(json::parse(send->text));
  return out;
}

// Builds the op 6 request the session is expected to send. requestData is present only when a
// scene is given.
json request(const std::string& id, const std::string& type, std::optional<std::string> scene = std::nullopt) {
  json d{{"requestType", type}, {"requestId", id}};
  if (scene) d["requestData"] = {{"sceneName", *scene}};
  return {{"op", 6}, {"d", d}};
}

// The tally map of the last SetStates among the actions.
std::optional<TallyStates> last_states(const ObsActions& actions) {
  std::optional<TallyStates> out;
  for (const auto& action : actions)
    if (auto* states = std::get_if<ObsSetStates>(&action)) out = states->states;
  return out;
}

// A successful op 7 answer to the request `id`, carrying `data` as responseData.
std::string response(const std::string& id, const std::string& type, const json& data) {
  return json{{"op", 7},
              {"d", {{"requestType", type}, {"requestId", id}, {"requestStatus", {{"result", true}}},
                     {"responseData", data}}}}
      .dump();
}

std::string items(const std::string& id, const std::string& type, const json& list) {
  return response(id, type, {{"sceneItems", list}});
}

// A scene item whose isGroup is true or null. sceneItemEnabled is left out when `enabled` is
// nullopt, so a missing field can be tested.
json item(const std::string& name, std::optional<bool> enabled = true, bool group = false) {
  json out{{"sourceName", name}, {"isGroup", group ? json(true) : json(nullptr)}};
  if (enabled) out["sceneItemEnabled"] = *enabled;
  return out;
}

// An op 5 event with the given type and data.
std::string event(const std::string& type, const json& data) {
  return json{{"op", 5}, {"d", {{"eventType", type}, {"eventData", data}}}}.dump();
}

// A session that has been identified (tavrin-1, tavrin-2 used) and asked for
// the program scene `program` (tavrin-3).
ObsSession on_program(const std::string& program) {
  ObsSession session("");
  handle_obs_message(session, R"({"op":2,"d":{}})");
  // Answering tavrin-1 makes the session ask for the scene's items as tavrin-3.
  handle_obs_message(session, response("tavrin-1", "GetCurrentProgramScene", {{"currentProgramSceneName", program}}));
  return session;
}

TEST(ObsAuthentication, MatchesAnIndependentComputation) {
  // Computed with Python's hashlib and base64.
  EXPECT_EQ(obs_authentication("supersecretpassword", "lM3MkjlwJWiUj5dS0ybMDgWBctciSHY4B5sXIx3uuxQ=",
                               "+IxH4CnCiqpX1rM9scsNynZzbOe4KhDeYcTNS3PDaeY="),
            "1Ct943GAT+6YQUUX47Ia/ncufilbe6+oD6lY+5kaCu4=");
  EXPECT_EQ(obs_authentication("pässwörd ", "salt", "challenge"), "VcLVUSbLmckSQbMX3VCRSch2fNgm8cZ1JtQ0MogEQaA=");
}

TEST(ObsSession, HelloAnswersWithIdentify) {
  // eventSubscriptions is always 1157 here; only the authentication field varies between cases.
  const json plain{{"op", 1}, {"d", {{"rpcVersion", 1}, {"eventSubscriptions", 1157}}}};
  json with_auth = plain;
  with_auth["d"]["authentication"] = obs_authentication("pw", "s", "c");
  struct Case {
    std::string password;
    std::string hello;
    std::optional<json> identify;  // none: no Identify
  } cases[] = {
      {"", R"({"op":0})", plain},
      {"", R"({"op":0,"d":{"rpcVersion":1}})", plain},
      {"pw", R"({"op":0,"d":{"authentication":{"challenge":"c","salt":"s"}}})", with_auth},
      {"pw", R"({"op":0,"d":{"authentication":{"challenge":"c"}}})", plain},
      {"pw", R"({"op":0,"d":{"authentication":{"challenge":"c","salt":5}}})", plain},
      {"pw", R"({"op":0,"d":[1]})", plain},
      {"", R"({"op":0,"d":{"authentication":{"challenge":"c","salt":"s"}}})", std::nullopt},
  };
  // An authentication string is added only when a password is set and the hello's d is an object
  // carrying a string challenge and a string salt. A missing or non-string salt, or a d that is
  // not an object, gives the plain Identify. A hello asking for authentication when no password is
  // set sends nothing and sets needs_password.
  for (const auto& c : cases) {
    ObsSession session(c.password);
    const auto actions = handle_obs_message(session, c.hello);
    if (c.identify) {
      EXPECT_EQ(sent(actions), std::vector<json>{*c.identify}) << c.hello;
      EXPECT_EQ(actions.size(), 1u);
      EXPECT_FALSE(session.needs_password);
    } else {
      EXPECT_EQ(actions, (ObsActions{ObsSetStatus{"OBS needs a password"}})) << c.hello;
      EXPECT_TRUE(session.needs_password);
    }
  }
}

TEST(ObsSession, UnusableMessagesDoNothing) {
  // Each of these is ignored: text that is not a JSON object, an op that is missing, fractional,
  // negative, a string or out of range, ops 1, 3, 4 and 6, an op 2 without d, and events or
  // answers of unknown type.
  for (const char* text : {"", "not json", "[0]", R"({"op":2.0})", R"({"op":-1})", R"({"op":8})",
                           R"({"op":18446744073709551615})", R"({"op":"2"})", R"({"d":{}})", R"({"op":1})",
                           R"({"op":3})", R"({"op":4})", R"({"op":6})", R"({"op":5,"d":{"eventType":"Other"}})",
                           R"({"op":7,"d":{"requestType":"Other","requestId":"x"}})"}) {
    ObsSession session("pw");
    EXPECT_TRUE(handle_obs_message(session, text).empty()) << text;
    // A counter still at 0 shows that no request id was used.
    EXPECT_EQ(session.request_counter, 0u) << text;
  }

  // A message is one whole JSON document: nothing may follow it, not even
  // after a NUL, and its arrays and objects nest less than 128 deep.
  const auto nested = [](std::size_t depth) {
    // The outer object and d make two levels and depth - 2 arrays make the rest. So nested(127) is
    // 127 levels deep and is accepted, while nested(128) is refused.
    return R"({"op":2,"d":{"x":)" + std::string(depth - 2, '[') + std::string(depth - 2, ']') + "}}";
  };
  ObsSession within_limit("");
  EXPECT_FALSE(handle_obs_message(within_limit, nested(127)).empty());
  // A NUL does not end the message. The x after it makes the text invalid.
  for (const std::string& text : {std::string(R"({"op":2})") + '\0' + "x", nested(128)}) {
    ObsSession session("");
    EXPECT_TRUE(handle_obs_message(session, text).empty()) << text.size();
  }
}

TEST(ObsSession, IdentifiedAsksForTheProgramSceneAndStudioMode) {
  ObsSession session("");
  const auto actions = handle_obs_message(session, R"({"op":2,"d":{"negotiatedRpcVersion":1}})");
  // The actions are the status line and then the two requests, and both requests are recorded in
  // pending_requests.
  ASSERT_EQ(actions.size(), 3u);
  EXPECT_EQ(actions[0], ObsAction(ObsSetStatus{"OBS connected"}));
  EXPECT_EQ(sent(actions),
            (std::vector<json>{request("tavrin-1", "GetCurrentProgramScene"), request("tavrin-2", "GetStudioModeEnabled")}));
  EXPECT_EQ(session.pending_requests.size(), 2u);
  // The texts are compact.
  EXPECT_EQ(std::get<ObsSendText>(actions[1]).text,
            R"({"op":6,"d":{"requestType":"GetCurrentProgramScene","requestId":"tavrin-1"}})");
}

TEST(ObsSession, SentTextsAreCompactWithTheirStringsEscaped) {
  ObsSession session("pw");
  const auto identify = handle_obs_message(session, R"({"op":0,"d":{"authentication":{"challenge":"c","salt":"s"}}})");
  ASSERT_EQ(identify.size(), 1u);
  EXPECT_EQ(std::get<ObsSendText>(identify[0]).text,
            R"({"op":1,"d":{"rpcVersion":1,"eventSubscriptions":1157,"authentication":")" +
                obs_authentication("pw", "s", "c") + R"("}})");

  const auto asked = handle_obs_message(
      session, event("CurrentProgramSceneChanged", {{"sceneName", "Cam \"1\"\\/\t\x01\x7f\xc3\xa9"}}));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(
      std::get<ObsSendText>(asked[0]).text,
      R"({"op":6,"d":{"requestType":"GetSceneItemList","requestId":"tavrin-1","requestData":{"sceneName":"Cam \"1\"\\/\t\u0001)"
      "\x7f\xc3\xa9\"}}}");
}

TEST(ObsSession, SceneNamesComeFromTheirAnswersAndEvents) {
  // Turning studio mode on sends GetCurrentPreviewScene as tavrin-3, which the studio-mode case
  // then answers.
  const std::string studio_on = event("StudioModeStateChanged", {{"studioModeEnabled", true}});  // tavrin-3
  struct Case {
    std::string message;
    std::optional<json> request;  // the GetSceneItemList asked for, if any
    bool studio_mode = false;     // studio mode turned on first
  } cases[] = {
      {response("tavrin-1", "GetCurrentProgramScene", {{"currentProgramSceneName", "A"}, {"sceneName", "B"}}),
       request("tavrin-3", "GetSceneItemList", "A")},
      {response("tavrin-1", "GetCurrentProgramScene", {{"sceneName", "B"}}),
       request("tavrin-3", "GetSceneItemList", "B")},
      {response("tavrin-1", "GetCurrentProgramScene", {{"currentProgramSceneName", nullptr}, {"sceneName", "B"}}),
       std::nullopt},
      // Only the request's own answer counts.
      {response("x", "GetCurrentProgramScene", {{"currentProgramSceneName", "A"}}), std::nullopt},
      {response("tavrin-2", "GetCurrentProgramScene", {{"currentProgramSceneName", "A"}}), std::nullopt},
      {response("tavrin-3", "GetCurrentPreviewScene", {{"currentPreviewSceneName", "P"}}),
       request("tavrin-4", "GetSceneItemList", "P"), true},
      {event("CurrentProgramSceneChanged", {{"sceneName", "C"}}), request("tavrin-3", "GetSceneItemList", "C")},
      {event("CurrentPreviewSceneChanged", {{"sceneName", "D"}}), request("tavrin-3", "GetSceneItemList", "D")},
      {event("CurrentProgramSceneChanged", {{"sceneName", 3}}), std::nullopt},
  };
  // Every case starts from an op 2 message, so tavrin-1 and tavrin-2 are pending and a new request
  // gets tavrin-3.
  for (const auto& c : cases) {
    ObsSession session("");
    handle_obs_message(session, R"({"op":2})");
    if (c.studio_mode) handle_obs_message(session, studio_on);
    const auto actions = handle_obs_message(session, c.message);
    EXPECT_EQ(sent(actions), c.request ? std::vector<json>{*c.request} : std::vector<json>{}) << c.message;
  }
}

TEST(ObsSession, StudioModeOnAsksForThePreviewScene) {
  for (const auto& message : {response("tavrin-2", "GetStudioModeEnabled", {{"studioModeEnabled", true}}),
                              event("StudioModeStateChanged", {{"studioModeEnabled", true}})}) {
    ObsSession session("");
    handle_obs_message(session, R"({"op":2})");
    EXPECT_EQ(sent(handle_obs_message(session, message)),
              std::vector<json>{request("tavrin-3", "GetCurrentPreviewScene")});
  }
  ObsSession session("");
  EXPECT_TRUE(
      handle_obs_message(session, response("tavrin-2", "GetStudioModeEnabled", {{"studioModeEnabled", "yes"}}))
          .empty());
}

TEST(ObsSession, SceneListsFollowEnabledItemsAndGroups) {
  auto session = on_program("Scene");
  // Cam2 is disabled. Cam3 lacks the enabled field and counts as enabled. Hidden is a disabled
  // group and is not followed. The plain string and the item whose sourceName is a number are
  // skipped.
  const json list = json::array({item("Cam1"), item("Cam2", false), item("Cam3", std::nullopt), item("Grp", true, true),
                                 item("Hidden", false, true), json("junk"), json{{"sourceName", 4}}});
  const auto actions = handle_obs_message(session, items("tavrin-3", "GetSceneItemList", list));
  EXPECT_EQ(sent(actions), std::vector<json>{request("tavrin-4", "GetGroupSceneItemList", "Grp")});
  // The enabled group Grp is reported as a source itself while its own list is asked for.
  EXPECT_EQ(last_states(actions), (TallyStates{{"Cam1", Program}, {"Cam3", Program}, {"Grp", Program}}));

  // The group's members are added; a group inside it is followed too.
  const auto group = handle_obs_message(
      session, items("tavrin-4", "GetGroupSceneItemList", json::array({item("G1"), item("Inner", true, true)})));
  EXPECT_EQ(sent(group), std::vector<json>{request("tavrin-5", "GetGroupSceneItemList", "Inner")});
  EXPECT_EQ(last_states(group),
            (TallyStates{{"Cam1", Program}, {"Cam3", Program}, {"G1", Program}, {"Grp", Program}, {"Inner", Program}}));

  // A new answer to the scene replaces the set: the group's members go until
  // its own list comes again. Asked while the inner group's list is in
  // flight, the scene list goes out once that (now outdated) answer is in.
  EXPECT_TRUE(sent(handle_obs_message(session, event("SceneItemEnableStateChanged", {{"sceneName", "Scene"}}))).empty());
  const auto inner = handle_obs_message(session, items("tavrin-5", "GetGroupSceneItemList", json::array({item("I1")})));
  // The outdated inner answer brings only the deferred scene-list request and no new states.
  EXPECT_EQ(inner.size(), 1u);
  EXPECT_EQ(sent(inner), std::vector<json>{request("tavrin-6", "GetSceneItemList", "Scene")});
  const auto again = handle_obs_message(session, items("tavrin-6", "GetSceneItemList", json::array({item("Cam1")})));
  // The new list has Cam1 only, so Cam3, Grp and the group members drop out.
  EXPECT_EQ(last_states(again), (TallyStates{{"Cam1", Program}}));
}

TEST(ObsSession, AnswersWithoutTheirPendingEntryChangeNothing) {
  auto session = on_program("Scene");
  for (const auto& message : {items("tavrin-99", "GetSceneItemList", json::array({item("X")})),
                              json{{"op", 7}, {"d", {{"requestType", "GetSceneItemList"}}}}.dump()}) {
    EXPECT_TRUE(handle_obs_message(session, message).empty());
  }
  // A failed request removes its entry and leaves the sources.
  handle_obs_message(session, items("tavrin-3", "GetSceneItemList", json::array({item("Cam")})));
  // Changing the program scene to Gone asks for its items as tavrin-4.
  handle_obs_message(session, event("CurrentProgramSceneChanged", {{"sceneName", "Gone"}}));
  ASSERT_TRUE(session.pending_requests.contains("tavrin-4"));
  // This answer carries no requestStatus and counts as a failed request, producing no actions.
  const auto failed = handle_obs_message(
      session, json{{"op", 7}, {"d", {{"requestType", "GetSceneItemList"}, {"requestId", "tavrin-4"}}}}.dump());
  EXPECT_TRUE(failed.empty());
  EXPECT_FALSE(session.pending_requests.contains("tavrin-4"));
  EXPECT_EQ(session.program_sources, std::set<std::string>{"Cam"});
}

TEST(ObsSession, ProgramWinsOverPreviewAndStudioModeOffClearsThePreview) {
  auto session = on_program("A");
  handle_obs_message(session, items("tavrin-3", "GetSceneItemList", json::array({item("Both"), item("ProgOnly")})));
  handle_obs_message(session, event("CurrentPreviewSceneChanged", {{"sceneName", "B"}}));
  const auto preview =
      handle_obs_message(session, items("tavrin-4", "GetSceneItemList", json::array({item("Both"), item("PrevOnly")})));
  // Both is on both buses and is reported as Program. PrevOnly is the only Preview entry.
  EXPECT_EQ(last_states(preview), (TallyStates{{"Both", Program}, {"ProgOnly", Program}, {"PrevOnly", Preview}}));

  const auto off = handle_obs_message(session, event("StudioModeStateChanged", {{"studioModeEnabled", false}}));
  // Turning studio mode off gives one SetStates without the preview-only source and sends no
  // request.
  EXPECT_EQ(off, (ObsActions{ObsSetStates{{{"Both", Program}, {"ProgOnly", Program}}}}));
  EXPECT_FALSE(session.preview_scene);
}

TEST(ObsSession, EnableChangesAskAgainForTheScenesShown) {
  auto session = on_program("Same");
  handle_obs_message(session, items("tavrin-3", "GetSceneItemList", json::array()));
  handle_obs_message(session, event("CurrentPreviewSceneChanged", {{"sceneName", "Same"}}));
  handle_obs_message(session, items("tavrin-4", "GetSceneItemList", json::array()));
  // Program and preview both show Same, so one enable change in it asks twice, once per bus.
  EXPECT_EQ(sent(handle_obs_message(session, event("SceneItemEnableStateChanged", {{"sceneName", "Same"}}))),
            (std::vector<json>{request("tavrin-5", "GetSceneItemList", "Same"),
                               request("tavrin-6", "GetSceneItemList", "Same")}));
  // pending_requests records which bus each answer is for, so the two identical lists land on the
  // right bus.
  EXPECT_EQ(session.pending_requests.at("tavrin-5").bus, ObsBus::Program);
  EXPECT_EQ(session.pending_requests.at("tavrin-6").bus, ObsBus::Preview);
  // A change in a scene that neither bus shows asks for nothing.
  EXPECT_TRUE(handle_obs_message(session, event("SceneItemEnableStateChanged", {{"sceneName", "Other"}})).empty());
}

// A cut while the bus's list is in flight waits for that answer, which
// describes what the bus no longer shows and is ignored.
TEST(ObsSession, LateAnswersForAReplacedSceneListAreIgnored) {
  auto session = on_program("A");  // tavrin-3: the items of A
  // The cut sends nothing while tavrin-3 is pending.
  EXPECT_TRUE(handle_obs_message(session, event("CurrentProgramSceneChanged", {{"sceneName", "B"}})).empty());
  const auto late = handle_obs_message(session, items("tavrin-3", "GetSceneItemList", json::array({item("CamA")})));
  // The late answer about A brings no states, only the deferred request for B.
  EXPECT_EQ(late.size(), 1u);
  EXPECT_EQ(sent(late), std::vector<json>{request("tavrin-4", "GetSceneItemList", "B")});
  const auto b = handle_obs_message(session, items("tavrin-4", "GetSceneItemList", json::array({item("CamB")})));
  EXPECT_EQ(last_states(b), (TallyStates{{"CamB", Program}}));

  // A group list of a replaced scene list, even for the same scene: the group
  // may have been hidden since.
  handle_obs_message(session, event("SceneItemEnableStateChanged", {{"sceneName", "B"}}));  // tavrin-5
  handle_obs_message(session, items("tavrin-5", "GetSceneItemList", json::array({item("G", true, true)})));  // tavrin-6
  handle_obs_message(session, event("SceneItemEnableStateChanged", {{"sceneName", "B"}}));  // waits
  handle_obs_message(session, items("tavrin-6", "GetGroupSceneItemList", json::array({item("Member")})));  // tavrin-7
  handle_obs_message(session, items("tavrin-7", "GetSceneItemList", json::array({item("G", false, true)})));
  // Member came in an outdated group answer and was not kept, and G is now disabled, so nothing is
  // on program.
  EXPECT_TRUE(session.program_sources.empty());

  // A preview list still pending when studio mode is turned off.
  handle_obs_message(session, event("CurrentPreviewSceneChanged", {{"sceneName", "P"}}));  // tavrin-8
  handle_obs_message(session, event("StudioModeStateChanged", {{"studioModeEnabled", false}}));
  // The preview list arrives after studio mode went off and is dropped.
  EXPECT_TRUE(handle_obs_message(session, items("tavrin-8", "GetSceneItemList", json::array({item("CamP")}))).empty());
  EXPECT_TRUE(session.preview_sources.empty());
}

// An answer about a bus's scene or studio mode counts only when no newer
// request or event about that bus came in since it was asked.
TEST(ObsSession, LateAnswersAboutTheCurrentScenesAreIgnored) {
  const std::string studio_on = event("StudioModeStateChanged", {{"studioModeEnabled", true}});
  const std::string studio_off = event("StudioModeStateChanged", {{"studioModeEnabled", false}});
  struct Case {
    const char* what;
    std::vector<std::string> before;  // after Identified (tavrin-1 program scene, tavrin-2 studio mode)
    std::string late;
  } cases[] = {
      {"preview scene answered after studio mode went off", {studio_on, studio_off},
       response("tavrin-3", "GetCurrentPreviewScene", {{"currentPreviewSceneName", "P"}})},
      {"preview scene answered after a preview cut", {studio_on, event("CurrentPreviewSceneChanged", {{"sceneName", "Q"}})},
       response("tavrin-3", "GetCurrentPreviewScene", {{"currentPreviewSceneName", "P"}})},
      {"program scene answered after a cut", {event("CurrentProgramSceneChanged", {{"sceneName", "New"}})},
       response("tavrin-1", "GetCurrentProgramScene", {{"currentProgramSceneName", "Old"}})},
      {"studio mode answered after it went off", {studio_off},
       response("tavrin-2", "GetStudioModeEnabled", {{"studioModeEnabled", true}})},
  };
  for (const auto& c : cases) {
    ObsSession session("");
    handle_obs_message(session, R"({"op":2})");
    for (const auto& message : c.before) handle_obs_message(session, message);
    // The scenes are captured after the earlier messages, so the check can show the late answer
    // changes neither of them.
    const auto scenes = std::pair(session.program_scene, session.preview_scene);
    EXPECT_TRUE(handle_obs_message(session, c.late).empty()) << c.what;
    EXPECT_EQ(std::pair(session.program_scene, session.preview_scene), scenes) << c.what;
  }

  // In the other order the answer is used and the later event still wins.
  ObsSession session("");
  handle_obs_message(session, R"({"op":2})");
  handle_obs_message(session, response("tavrin-1", "GetCurrentProgramScene", {{"currentProgramSceneName", "Old"}}));
  handle_obs_message(session, event("CurrentProgramSceneChanged", {{"sceneName", "New"}}));  // waits for tavrin-3
  // tavrin-3 was asked for Old's items before the cut, so its answer brings no states. The cut's
  // request then goes out as tavrin-4.
  EXPECT_FALSE(last_states(handle_obs_message(session, items("tavrin-3", "GetSceneItemList", json::array({item("A")})))));
  EXPECT_EQ(last_states(handle_obs_message(session, items("tavrin-4", "GetSceneItemList", json::array({item("B")})))),
            (TallyStates{{"B", Program}}));
}

// Each question has one request in flight: a burst of cuts against a peer
// that answers nothing sends one request, and the last cut is asked for once
// that answer is in; a scene full of groups asks for them one by one.
TEST(ObsSession, OneRequestInFlightPerQuestion) {
  const auto cut = [](int n) { return event("CurrentProgramSceneChanged", {{"sceneName", "S" + std::to_string(n)}}); };
  ObsSession session("");
  handle_obs_message(session, R"({"op":2})");  // tavrin-1, tavrin-2 unanswered
  std::vector<json> asked;
  for (int n = 0; n < 1000; ++n)
    for (const auto& text : sent(handle_obs_message(session, cut(n)))) asked.push_back(text);
  // Only S0 is asked for. The other 999 cuts just move program_scene on while tavrin-3 is pending.
  EXPECT_EQ(asked, std::vector<json>{request("tavrin-3", "GetSceneItemList", "S0")});
  // The three pending requests are tavrin-1, tavrin-2 and tavrin-3.
  EXPECT_EQ(session.pending_requests.size(), 3u);
  EXPECT_FALSE(session.given_up);
  // The answer for S0 releases one request, for the latest scene, S999.
  EXPECT_EQ(sent(handle_obs_message(session, items("tavrin-3", "GetSceneItemList", json::array({item("Cam")})))),
            std::vector<json>{request("tavrin-4", "GetSceneItemList", "S999")});
  // The program scene's late answer asks for nothing: the cuts came after it.
  EXPECT_TRUE(sent(handle_obs_message(
                       session, response("tavrin-1", "GetCurrentProgramScene", {{"currentProgramSceneName", "S"}})))
                  .empty());
  EXPECT_EQ(session.program_scene, "S999");

  ObsSession groups = on_program("S");
  json list = json::array();
  TallyStates all;
  // Twice kObsMaxUnanswered groups are listed, and each expected map entry is set for the group
  // and for its single member.
  for (std::size_t n = 0; n < 2 * kObsMaxUnanswered; ++n) {
    list.push_back(item("G" + std::to_string(n), true, true));
    all["G" + std::to_string(n)] = all["M" + std::to_string(n)] = Program;
  }
  auto actions = handle_obs_message(groups, items("tavrin-3", "GetSceneItemList", list));
  for (std::size_t n = 0; n < 2 * kObsMaxUnanswered; ++n) {
    // Group lists take ids from tavrin-4 up, in list order, each sent only after the previous one
    // is answered.
    const std::string id = "tavrin-" + std::to_string(n + 4);
    ASSERT_EQ(sent(actions), std::vector<json>{request(id, "GetGroupSceneItemList", "G" + std::to_string(n))});
    actions = handle_obs_message(groups, items(id, "GetGroupSceneItemList", json::array({item("M" + std::to_string(n))})));
  }
  // After the last group's answer nothing more is asked. The map holds every group and every
  // member, and given_up stays false.
  EXPECT_TRUE(sent(actions).empty());
  EXPECT_EQ(last_states(actions), all);
  EXPECT_FALSE(groups.given_up);
}

}  // namespace
}  // namespace tavrin::tally

/*
 * Drives an OBS WebSocket session as a state machine without I/O: handle_obs_message parses each
 * text, dispatches on op to the hello, identified, event and response handlers, and returns
 * actions (texts to send, status, tally states, ending the connection) for the caller to carry
 * out. Requests wait in one queue per question, with at most one in flight per question, and carry
 * the generation of their bus; every new scene or studio mode change advances the generation so
 * older answers are dropped. Scene item lists, extended by one list per group, become per-bus
 * source sets that are turned into tally states after each change.
 */
#include "tally/obs_session.hpp"

#include "core/digest.hpp"
#include "core/json_reader.hpp"
#include "core/json_writer.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>

namespace tavrin::tally {
namespace {

using nlohmann::json;

// The member `key` of `object` when it is an object holding one, else null.
const json* member(const json& object, std::string_view key) {
  // A non-object gives null, so lookups can be chained on any JSON value without type checks.
  if (!object.is_object()) return nullptr;
  auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// The text held under `key`, when there is one.
const std::string* text_member(const json& object, std::string_view key) {
  const json* value = member(object, key);
  // The pointer points into `object` and is valid only while that JSON lives.
  return value && value->is_string() ? value->get_ptr<const std::string*>() : nullptr;
}

// A missing or non-boolean value is neither true nor false, so is_false catches only an explicit
// false.
bool is_true(const json* value) { return value && value->is_boolean() && value->get<bool>(); }
bool is_false(const json* value) { return value && value->is_boolean() && !value->get<bool>(); }

// A reference, so advance_bus and is_current read and change the same counter.
std::uint64_t& generation_of(ObsSession& session, ObsBus bus) {
  return bus == ObsBus::Program ? session.program_generation : session.preview_generation;
}

// Moves the bus on: what was asked about it before no longer counts.
void advance_bus(ObsSession& session, ObsBus bus) { ++generation_of(session, bus); }

bool is_current(ObsSession& session, const ObsPendingRequest& request) {
  // A request asked at generation 4 whose bus has since moved to 5 is no longer current.
  return request.generation == generation_of(session, request.bus);
}

ObsQuestion question_of(std::string_view request_type, ObsRequestPurpose purpose, ObsBus bus) {
  // Scene lists and group lists share the bus's items question, so they share one queue and one
  // in-flight slot.
  if (purpose != ObsRequestPurpose::Current)
    return bus == ObsBus::Program ? ObsQuestion::ProgramItems : ObsQuestion::PreviewItems;
  if (bus == ObsBus::Program) return ObsQuestion::ProgramScene;
  // Studio mode and the preview scene are separate questions even though both are Current requests
  // on the preview bus.
  return request_type == "GetStudioModeEnabled" ? ObsQuestion::StudioMode : ObsQuestion::PreviewScene;
}

// Sends the request and enters it among the pending ones.
void transmit(ObsSession& session, const ObsWaitingRequest& waiting, ObsActions& actions) {
  // At kObsMaxUnanswered pending requests the session gives up and asks for the connection to end;
  // this request is dropped.
  if (session.pending_requests.size() >= kObsMaxUnanswered) {
    session.given_up = true;
    actions.emplace_back(ObsEndConnection{"too many requests without an answer"});
    return;
  }
  // The counter grows before each use, so every pending entry gets its own id within the session.
  ++session.request_counter;
  std::string id = "tavrin-" + std::to_string(session.request_counter);
  // Written straight out: the same text as a JSON tree would give, without
  // building one for every request.
  std::string text = R"({"op":6,"d":{"requestType":)";
  core::append_json_string(text, waiting.type);
  text += R"(,"requestId":)";
  core::append_json_string(text, id);
  if (waiting.scene) {
    text += R"(,"requestData":{"sceneName":)";
    core::append_json_string(text, *waiting.scene);
    text += '}';
  }
  text += "}}";
  // Marks the question as in flight until handle_obs_response clears it.
  session.asking[static_cast<std::size_t>(waiting.request.question)] = true;
  session.pending_requests.insert_or_assign(std::move(id), waiting.request);
  actions.emplace_back(ObsSendText{std::move(text)});
}

// Sends the question's next waiting request that its bus has not moved past,
// unless one is in flight.
void send_next(ObsSession& session, ObsQuestion question, ObsActions& actions) {
  const auto slot = static_cast<std::size_t>(question);
  auto& waiting = session.waiting[slot];
  // Queued requests whose bus has moved on are discarded; the first current one is sent, after
  // which asking, or given_up when the limit was hit, ends the loop.
  while (!session.given_up && !session.asking[slot] && !waiting.empty()) {
    ObsWaitingRequest next = std::move(waiting.front());
    waiting.pop_front();
    if (is_current(session, next.request)) transmit(session, next, actions);
  }
}

std::set<std::string>& sources_of(ObsSession& session, ObsBus bus) {
  return bus == ObsBus::Program ? session.program_sources : session.preview_sources;
}

void handle_obs_hello(ObsSession& session, const json& data, ObsActions& actions) {
  const json* authentication = member(data, "authentication");
  // A non-object authentication member yields null for both, and the hello is answered without a
  // password.
  const std::string* challenge = authentication ? text_member(*authentication, "challenge") : nullptr;
  const std::string* salt = authentication ? text_member(*authentication, "salt") : nullptr;
  if (challenge && salt) {
    // With a challenge but no password, no Identify is sent and the session waits with
    // needs_password set.
    if (session.password.empty()) {
      session.needs_password = true;
      actions.emplace_back(ObsSetStatus{"OBS needs a password"});
      return;
    }
  }
  // Op 1 answers the hello; authentication is added only when the hello carried both challenge and
  // salt.
  std::string identify = R"({"op":1,"d":{"rpcVersion":1,"eventSubscriptions":)";
  identify += std::to_string(kObsEventSubscriptions);
  if (challenge && salt) {
    identify += R"(,"authentication":)";
    core::append_json_string(identify, obs_authentication(session.password, *salt, *challenge));
  }
  identify += "}}";
  actions.emplace_back(ObsSendText{std::move(identify)});
}

void handle_obs_identified(ObsSession& session, ObsActions& actions) {
  actions.emplace_back(ObsSetStatus{"OBS connected"});
  // The preview scene is asked for only after the answer shows studio mode on.
  send_obs_request(session, "GetCurrentProgramScene", nullptr, ObsRequestPurpose::Current, ObsBus::Program,
                   actions);
  send_obs_request(session, "GetStudioModeEnabled", nullptr, ObsRequestPurpose::Current, ObsBus::Preview, actions);
}

void ask_for_preview_scene(ObsSession& session, ObsActions& actions) {
  send_obs_request(session, "GetCurrentPreviewScene", nullptr, ObsRequestPurpose::Current, ObsBus::Preview,
                   actions);
}

// The scene name of a GetCurrent…Scene answer: `key`, or "sceneName" only when
// `key` is missing altogether.
const std::string* current_scene_name(const json& response, std::string_view key) {
  // A present `key` that is not text gives null instead of falling back to sceneName.
  if (member(response, key)) return text_member(response, key);
  return text_member(response, "sceneName");
}

void handle_scene_items(ObsSession& session, const ObsPendingRequest& request, const json& items,
                        ObsActions& actions) {
  std::set<std::string> names;
  for (const json& item : items) {
    // Items with an explicit false sceneItemEnabled are skipped; a missing or non-boolean flag
    // counts as enabled.
    if (!item.is_object() || is_false(member(item, "sceneItemEnabled"))) continue;
    const std::string* source = text_member(item, "sourceName");
    if (!source) continue;
    names.insert(*source);
    if (is_true(member(item, "isGroup"))) {
      // The group name itself stays among the sources; its list is asked for on the same bus, and
      // groups inside it are asked for in turn when that answer is read here.
      send_obs_request(session, "GetGroupSceneItemList", source, ObsRequestPurpose::GroupList, request.bus, actions);
    }
  }
  // When a group request made the session give up, the sources stay as they were and no states are
  // reported.
  if (session.given_up) return;
  auto& sources = sources_of(session, request.bus);
  // A scene list {A, G} replaces the set; G's group list {B} then extends it to {A, B, G}.
  if (request.purpose == ObsRequestPurpose::GroupList)
    extend_obs_source_set(sources, names);
  else
    sources = std::move(names);
  compute_obs_tally_states(session, actions);
}

void use_obs_response(ObsSession& session, const ObsPendingRequest& request, const std::string& type,
                      const json& response, ObsActions& actions) {
  const bool current = request.purpose == ObsRequestPurpose::Current;

  if (type == "GetCurrentProgramScene" || type == "GetCurrentPreviewScene") {
    const bool program = type == "GetCurrentProgramScene";
    const ObsBus bus = program ? ObsBus::Program : ObsBus::Preview;
    // Only a Current request on the matching bus may lead to an item list request.
    if (!current || request.bus != bus) return;
    const std::string* scene =
        current_scene_name(response, program ? "currentProgramSceneName" : "currentPreviewSceneName");
    if (scene) request_obs_scene_items(session, bus, *scene, actions);
  } else if (type == "GetStudioModeEnabled") {
    if (current && request.bus == ObsBus::Preview && is_true(member(response, "studioModeEnabled")))
      ask_for_preview_scene(session, actions);
  } else if (type == "GetSceneItemList" || type == "GetGroupSceneItemList") {
    const json* items = member(response, "sceneItems");
    // Item lists are used only when answering SceneList or GroupList requests.
    if (items && items->is_array() && !current) handle_scene_items(session, request, *items, actions);
  }
}

void handle_obs_response(ObsSession& session, const json& data, ObsActions& actions) {
  const std::string* type_text = text_member(data, "requestType");
  const std::string* id_text = text_member(data, "requestId");
  const std::string type = type_text ? *type_text : std::string();
  const json* response = member(data, "responseData");

  // A missing or non-text id looks up the empty string, which no sent request uses, so such
  // answers are ignored.
  auto pending = session.pending_requests.find(id_text ? *id_text : std::string());
  if (pending == session.pending_requests.end()) return;
  const ObsPendingRequest request = pending->second;
  session.pending_requests.erase(pending);
  // The slot is freed before the answer is used, so a request sent from use_obs_response can go
  // out at once.
  session.asking[static_cast<std::size_t>(request.question)] = false;
  // Only the answer to a request of the bus's current generation counts: one
  // asked before a newer request or event about its bus describes what the
  // bus no longer shows.
  if (response && is_current(session, request)) use_obs_response(session, request, type, *response, actions);
  send_next(session, request.question, actions);
}

void handle_obs_event(ObsSession& session, const json& data, ObsActions& actions) {
  const std::string* type_text = text_member(data, "eventType");
  const std::string type = type_text ? *type_text : std::string();
  const json* event = member(data, "eventData");
  const std::string* scene = event ? text_member(*event, "sceneName") : nullptr;

  if (type == "CurrentProgramSceneChanged") {
    if (scene) request_obs_scene_items(session, ObsBus::Program, *scene, actions);
  } else if (type == "CurrentPreviewSceneChanged") {
    if (scene) request_obs_scene_items(session, ObsBus::Preview, *scene, actions);
  } else if (type == "SceneItemEnableStateChanged") {
    if (!scene) return;
    // Copied: asking for the program scene may not change what is compared next.
    const std::string name = *scene;
    // A scene shown on both buses refreshes both.
    if (session.program_scene == name) request_obs_scene_items(session, ObsBus::Program, name, actions);
    if (session.preview_scene == name) request_obs_scene_items(session, ObsBus::Preview, name, actions);
  } else if (type == "StudioModeStateChanged") {
    if (event && is_true(member(*event, "studioModeEnabled"))) {
      ask_for_preview_scene(session, actions);
      return;
    }
    // Studio mode off: preview has no scene, its pending answers become stale, and its sources are
    // cleared before new states are reported.
    session.preview_scene.reset();
    advance_bus(session, ObsBus::Preview);
    session.preview_sources.clear();
    compute_obs_tally_states(session, actions);
  }
}

}  // namespace

ObsActions handle_obs_message(ObsSession& session, std::string_view text) {
  ObsActions actions;
  // Once given up, every message is ignored.
  if (session.given_up) return actions;
  const auto parsed = core::parse_json(text);
  if (!parsed || !parsed->is_object()) return actions;
  const json& message = *parsed;
  const json* op = member(message, "op");
  if (!op || !op->is_number_integer()) return actions;
  std::int64_t code = -1;
  // Unsigned values above 7 stay -1, so the cast cannot overflow; any code other than 0, 2, 5 or 7
  // does nothing.
  if (op->is_number_unsigned()) {
    if (op->get<std::uint64_t>() <= 7) code = static_cast<std::int64_t>(op->get<std::uint64_t>());
  } else {
    code = op->get<std::int64_t>();
  }
  const json* d = member(message, "d");
  // A missing or non-object d becomes an empty object, so handlers look members up without null
  // checks.
  static const json empty = json::object();
  const json& data = d && d->is_object() ? *d : empty;
  switch (code) {
    case 0: handle_obs_hello(session, data, actions); break;
    case 2: handle_obs_identified(session, actions); break;
    case 5: handle_obs_event(session, data, actions); break;
    case 7: handle_obs_response(session, data, actions); break;
    default: break;
  }
  return actions;
}

void send_obs_request(ObsSession& session, std::string_view request_type, const std::string* scene,
                      ObsRequestPurpose purpose, ObsBus bus, ObsActions& actions) {
  if (session.given_up) return;
  const ObsQuestion question = question_of(request_type, purpose, bus);
  auto& waiting = session.waiting[static_cast<std::size_t>(question)];
  // A scene list or Current request supersedes: the bus generation advances and older queued
  // requests of this question are dropped. Group lists queue behind without advancing, so they
  // keep the generation of their scene list.
  if (purpose != ObsRequestPurpose::GroupList) {
    advance_bus(session, bus);
    waiting.clear();
  }
  waiting.push_back({std::string(request_type), scene ? std::optional(*scene) : std::nullopt,
                     ObsPendingRequest{purpose, bus, question, generation_of(session, bus)}});
  send_next(session, question, actions);
}

void request_obs_scene_items(ObsSession& session, ObsBus bus, const std::string& scene, ObsActions& actions) {
  (bus == ObsBus::Program ? session.program_scene : session.preview_scene) = scene;
  send_obs_request(session, "GetSceneItemList", &scene, ObsRequestPurpose::SceneList, bus, actions);
}

void compute_obs_tally_states(const ObsSession& session, ObsActions& actions) {
  TallyStates states;
  // A fresh table each call, so sources no longer shown drop out; preview sources go in first,
  // then program ones.
  for (const auto& name : session.preview_sources) insert_tally_state(states, name, TallyState::Preview);
  for (const auto& name : session.program_sources) insert_tally_state(states, name, TallyState::Program);
  actions.emplace_back(ObsSetStates{std::move(states)});
}

void extend_obs_source_set(std::set<std::string>& names, const std::set<std::string>& more) {
  names.insert(more.begin(), more.end());
}

std::string obs_authentication(std::string_view password, std::string_view salt, std::string_view challenge) {
  // The password and salt are hashed and encoded, then that text with the challenge is hashed and
  // encoded again; the result goes into Identify.
  const std::string secret = core::base64_encode(core::sha256(std::string(password) + std::string(salt)));
  return core::base64_encode(core::sha256(secret + std::string(challenge)));
}

}  // namespace tavrin::tally

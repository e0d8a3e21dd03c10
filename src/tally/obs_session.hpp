// The obs-websocket 5 protocol logic of one OBS connection, free of I/O: what
// the connection has learnt, and the actions each message from OBS calls for
// (texts to send, a status text, a new tally map).
//
// The tally follows the program scene and, in studio mode, the preview scene:
// every enabled item of the scene (and of each enabled group in it, followed
// into its own items) is on that bus, keyed by its OBS source name; program
// wins over preview.
#pragma once
#include "tally/tally_snapshot.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavrin::tally {

// The event categories the Identify subscribes to: General (1), Scenes (4),
// SceneItems (128) and Ui (1024, which carries StudioModeStateChanged).
inline constexpr int kObsEventSubscriptions = 1 | 4 | 128 | 1024;

enum class ObsRequestPurpose {
  SceneList,  // the top-level items of a scene
  GroupList,  // the items of a group
  Current,    // the bus's current scene, or (preview bus) whether studio mode is on
};

// The most requests left without an answer before the connection is given up:
// a peer that lets them pile up is not answering. With one request in flight
// per question the session stays far below it.
inline constexpr std::size_t kObsMaxUnanswered = 256;

enum class ObsBus { Program, Preview };

// What a request asks. Each has at most one request in flight; the others
// wait for its answer.
enum class ObsQuestion { ProgramScene, StudioMode, PreviewScene, ProgramItems, PreviewItems };
inline constexpr std::size_t kObsQuestions = 5;

struct ObsPendingRequest {
  ObsRequestPurpose purpose = ObsRequestPurpose::SceneList;
  ObsBus bus = ObsBus::Program;
  ObsQuestion question = ObsQuestion::ProgramItems;
  // The bus's generation when it was asked (a group list shares the one of
  // the scene list that named it). Its answer counts only while the bus is
  // still at that generation.
  std::uint64_t generation = 0;
};

// A request waiting for its question's answer before it is sent.
struct ObsWaitingRequest {
  std::string type;
  std::optional<std::string> scene;
  ObsPendingRequest request;
};

struct ObsSession {
  explicit ObsSession(std::string password) : password(std::move(password)) {}

  std::string password;  // untrimmed; empty means none
  std::optional<std::string> program_scene;  // the scene last asked for as program
  std::optional<std::string> preview_scene;   // the scene last asked for as preview
  // Advanced by every request about the bus other than a group list, and by
  // studio mode turning off (the preview bus): an answer asked for before
  // describes what the bus no longer shows.
  std::uint64_t program_generation = 0;
  std::uint64_t preview_generation = 0;
  // Requests sent and not yet answered, by requestId: at most one per question.
  std::map<std::string, ObsPendingRequest> pending_requests;
  // Per question: whether a request is in flight, and the requests waiting
  // behind it. A request other than a group list replaces those waiting;
  // group lists queue up.
  std::array<bool, kObsQuestions> asking{};
  std::array<std::deque<ObsWaitingRequest>, kObsQuestions> waiting;
  // Set once too many requests went unanswered: the connection is to end.
  bool given_up = false;
  std::set<std::string> program_sources;
  std::set<std::string> preview_sources;
  std::uint64_t request_counter = 0;  // requests sent on this connection
  bool needs_password = false;        // authentication asked for without a password
};

struct ObsSendText {
  std::string text;
  bool operator==(const ObsSendText&) const = default;
};
struct ObsSetStatus {
  std::string text;
  bool operator==(const ObsSetStatus&) const = default;
};
struct ObsSetStates {
  TallyStates states;
  bool operator==(const ObsSetStates&) const = default;
};
// The connection is to end, with `reason` as its error text.
struct ObsEndConnection {
  std::string reason;
  bool operator==(const ObsEndConnection&) const = default;
};
using ObsAction = std::variant<ObsSendText, ObsSetStatus, ObsSetStates, ObsEndConnection>;
using ObsActions = std::vector<ObsAction>;

// The actions one received text calls for, in order. Never fails: a message
// that cannot be used gives none.
ObsActions handle_obs_message(ObsSession& session, std::string_view text);

// Asks `request_type` with requestData naming `scene` when there is one. Any
// request but a group list advances the bus's generation first and replaces
// the requests waiting for its question; a group list takes the bus's
// generation as it is and queues up. While the question has a request in
// flight the new one waits; otherwise the Request (op 6) with the next
// requestId ("tavrin-1", "tavrin-2", …) is appended and entered among the
// pending requests. With kObsMaxUnanswered requests unanswered it sends
// nothing and ends the connection instead.
void send_obs_request(ObsSession& session, std::string_view request_type, const std::string* scene,
                      ObsRequestPurpose purpose, ObsBus bus, ObsActions& actions);

// Makes `scene` the bus's scene and asks for its items.
void request_obs_scene_items(ObsSession& session, ObsBus bus, const std::string& scene, ObsActions& actions);

// Appends the tally map of both buses' sources, program over preview.
void compute_obs_tally_states(const ObsSession& session, ObsActions& actions);

// Adds every name of `more` to `names`.
void extend_obs_source_set(std::set<std::string>& names, const std::set<std::string>& more);

// The answer to an authentication challenge:
// Base64(SHA-256(Base64(SHA-256(password + salt)) + challenge)).
std::string obs_authentication(std::string_view password, std::string_view salt, std::string_view challenge);

}  // namespace tavrin::tally

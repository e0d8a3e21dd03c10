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

#include <cstdint>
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
  Untracked,  // not entered among the pending requests
};

enum class ObsBus { Program, Preview };

struct ObsPendingRequest {
  ObsRequestPurpose purpose = ObsRequestPurpose::SceneList;
  ObsBus bus = ObsBus::Program;
  // The requestId of the scene list this request belongs to: its own for a
  // scene list, the one that named the group (directly or through other
  // groups) for a group list. Its answer counts only while that scene list is
  // still the bus's latest.
  std::string scene_list;
};

struct ObsSession {
  explicit ObsSession(std::string password) : password(std::move(password)) {}

  std::string password;  // untrimmed; empty means none
  std::optional<std::string> program_scene;  // the scene last asked for as program
  std::optional<std::string> preview_scene;   // the scene last asked for as preview
  // The requestId of the latest scene list asked for on each bus; empty when
  // none is current.
  std::string program_scene_list;
  std::string preview_scene_list;
  std::map<std::string, ObsPendingRequest> pending_requests;  // by requestId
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
using ObsAction = std::variant<ObsSendText, ObsSetStatus, ObsSetStates>;
using ObsActions = std::vector<ObsAction>;

// The actions one received text calls for, in order. Never fails: a message
// that cannot be used gives none.
ObsActions handle_obs_message(ObsSession& session, std::string_view text);

// Appends the Request (op 6) with the next requestId ("tavrin-1", "tavrin-2",
// …), its requestData naming `scene` when there is one, and enters it among
// the pending requests unless it is untracked; a group list belongs to
// `scene_list`. The requestId.
std::string send_obs_request(ObsSession& session, std::string_view request_type, const std::string* scene,
                             ObsRequestPurpose purpose, ObsBus bus, ObsActions& actions,
                             std::string_view scene_list = {});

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

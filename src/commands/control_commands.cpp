/*
 * Implements the control port's command table. Each entry pairs a command name and a flag saying
 * whether it may run while the panel is locked with a coroutine body. Each body reads its keys
 * from the parsed request, validates them with the shared channel and toggle parsers, and hands
 * the work to the desk, channel, recording and camera commands. A problem comes back as a failed
 * result whose text becomes the reply's error.
 */
#include "commands/control_commands.hpp"

#include "app/app_state.hpp"
#include "channel/action_json.hpp"
#include "channel/channel.hpp"
#include "commands/audio_link_commands.hpp"
#include "commands/camera_state_commands.hpp"
#include "commands/channel_commands.hpp"
#include "commands/control_messages.hpp"
#include "commands/desk_commands.hpp"
#include "commands/panel_commands.hpp"
#include "commands/recording_commands.hpp"
#include "commands/run_action.hpp"
#include "commands/stream_change_command.hpp"
#include "ndi/ndi_recorder.hpp"
#include "ndi/record/recording_run.hpp"

#include <array>
#include <string>

namespace tavrin::commands {

namespace {

using Json = nlohmann::json;
using Outcome = core::Result<void>;
using boost::asio::awaitable;

// Gives null only when the key is absent. A key present with a null value still yields a pointer,
// and callers handle that case themselves.
const Json* member(const Json& request, std::string_view key) {
  const auto found = request.find(key);
  return found == request.end() ? nullptr : &*found;
}

bool is_online(const app::AppState& state, std::size_t index) {
  return channel::published(*state.channels.at(index)).status == channel::ChannelStatus::Online;
}

// Because this entry runs while locked, a locked panel can still be unlocked from the port. With
// no value or "toggle", it flips the current lock.
awaitable<Outcome> lock(app::AppState& state, const Json& request) {
  const auto value = parse_control_toggle(request, state.panel_locked.load());
  if (!value) co_return core::fail(value.error());
  co_await set_panel_locked(state, *value);
  co_return Outcome{};
}

// The greeting texts go out on the server's broadcast, not in this request's reply. The reply only
// reports ok.
awaitable<Outcome> send_state(app::AppState& state, const Json&) {
  auto texts = co_await send_control_greeting(state);
  for (auto& text : texts) state.control_server->broadcast.send(std::move(text));
  co_return Outcome{};
}

awaitable<Outcome> select(app::AppState& state, const Json& request) {
  const auto index = parse_control_channel(request, state);
  if (!index) co_return core::fail(index.error());
  co_await select_channel(state, *index);
  co_return Outcome{};
}

// The recorder's armed list is padded with false up to kRecordingCameras. A list stored shorter
// then reads as disarmed for its missing slots before the current value feeds the toggle.
awaitable<Outcome> ndi_arm(app::AppState& state, const Json& request) {
  const auto index = parse_control_channel(request, state);
  if (!index) co_return core::fail(index.error());
  auto armed = state.recorder->snapshot_settings().armed;
  armed.resize(ndi::kRecordingCameras, false);
  const auto value = parse_control_toggle(request, armed[*index]);
  if (!value) co_return core::fail(value.error());
  // Stored also when the flag does not change.
  co_return co_await set_ndi_armed(state, *index, *value);
}

// Asking for the state the recorder is already in succeeds without starting or stopping anything.
// Starting passes on start_desk_recording's own result, while stopping always reports success.
awaitable<Outcome> ndi_record(app::AppState& state, const Json& request) {
  const auto wanted = parse_control_toggle(request, ndi::is_ndi_recording_running(*state.recorder));
  if (!wanted) co_return core::fail(wanted.error());
  if (*wanted == ndi::is_ndi_recording_running(*state.recorder)) co_return Outcome{};
  if (*wanted) co_return co_await start_desk_recording(state);
  co_await stop_recording(state);
  co_return Outcome{};
}

// Only the type is checked here: any string goes to set_view_mode. The shell is then told to
// reload the desk with a null payload.
awaitable<Outcome> view_mode(app::AppState& state, const Json& request) {
  const Json* value = member(request, "value");
  if (!value || !value->is_string())
    co_return core::fail(R"("value" must be "four", "eight", "ndi", "ndiGrid1" or "ndiGrid2")");
  const auto mode = value->get<std::string>();
  co_await set_view_mode(state, mode);
  state.app_handle.shell->emit_text("desk-reloaded", "null");
  co_return Outcome{};
}

awaitable<Outcome> reconnect(app::AppState& state, const Json&) {
  co_await connect_all_channels(state);
  co_return Outcome{};
}

// The checks run in this order: action present, action parses, channel valid, channel online. The
// refusal names the camera 1-based, so index 2 reads "Camera 3 is not online".
awaitable<Outcome> act(app::AppState& state, const Json& request) {
  const Json* given = member(request, "action");
  if (!given) co_return core::fail(R"(Missing "action")");
  auto action = core::read_json_value<channel::Action>(*given);
  if (!action) co_return core::fail("Unknown action: " + action.error());
  const auto index = parse_control_channel(request, state);
  if (!index) co_return core::fail(index.error());
  if (!is_online(state, *index)) co_return core::fail("Camera " + std::to_string(*index + 1) + " is not online");
  co_await run_action(state, *index, std::move(*action));
  co_return Outcome{};
}

// The desk guard's block ends before the setter is awaited, so the desk is not held while
// set_channel_record_armed changes it.
awaitable<Outcome> arm(app::AppState& state, const Json& request) {
  const auto index = parse_control_channel(request, state);
  if (!index) co_return core::fail(index.error());
  bool armed = false;
  {
    auto desk = co_await state.desk.lock();
    armed = desk->channels.at(*index).recordArmed;
  }
  const auto value = parse_control_toggle(request, armed);
  if (!value) co_return core::fail(value.error());
  co_await set_channel_record_armed(state, *index, *value);
  co_return Outcome{};
}

// A bad channel is refused before "change" is read. A failure from change_camera_audio becomes the
// reply's error; stream below follows the same pattern.
awaitable<Outcome> audio(app::AppState& state, const Json& request) {
  const auto index = parse_control_channel(request, state);
  if (!index) co_return core::fail(index.error());
  const Json* given = member(request, "change");
  if (!given) co_return core::fail(R"(Missing "change")");
  auto change = core::read_json_value<camera::AudioChange>(*given);
  if (!change) co_return core::fail("Unknown audio change: " + change.error());
  auto changed = co_await change_camera_audio(state, *index, std::move(*change));
  if (!changed) co_return core::fail(std::move(changed.error()));
  co_return Outcome{};
}

awaitable<Outcome> stream(app::AppState& state, const Json& request) {
  const auto index = parse_control_channel(request, state);
  if (!index) co_return core::fail(index.error());
  const Json* given = member(request, "change");
  if (!given) co_return core::fail(R"(Missing "change")");
  auto change = camera::deserialize_stream_change(*given);
  if (!change) co_return core::fail("Unknown stream change: " + change.error());
  auto changed = co_await apply_stream_change(state, *index, std::move(*change));
  if (!changed) co_return core::fail(changed.error());
  co_return Outcome{};
}

// Collects the armed indices under the desk lock, then keeps only those whose published status is
// Online. If any kept camera is recording, all of them get SetRecording false; otherwise all get
// true. Example: armed cameras 1, 4 and 6 are online and only 4 records, so three stop actions are
// sent. Armed cameras that are offline are neither counted nor told.
awaitable<Outcome> record_armed(app::AppState& state, const Json&) {
  std::vector<std::size_t> armed;
  {
    auto desk = co_await state.desk.lock();
    for (std::size_t index = 0; index < desk->channels.size(); ++index)
      if (desk->channels[index].recordArmed) armed.push_back(index);
  }
  std::vector<std::size_t> online;
  bool any_recording = false;
  for (const auto index : armed) {
    if (index >= state.channels.size()) continue;
    const auto cached = channel::published(*state.channels[index]);
    if (cached.status != channel::ChannelStatus::Online) continue;
    online.push_back(index);
    any_recording = any_recording || cached.isRecording;
  }
  if (online.empty()) co_return core::fail("No armed camera is online");
  // One after another: when any armed camera records, all are told to stop.
  const channel::Action set_recording{.type = channel::ActionType::SetRecording, .value = !any_recording};
  for (const auto index : online) co_await run_action(state, index, set_recording);
  co_return Outcome{};
}

awaitable<Outcome> store_camera_state(app::AppState& state, const Json&) {
  const auto stored = co_await capture_camera_state(state);
  if (!stored) co_return core::fail(stored.error());
  co_return Outcome{};
}

// Online cameras are still recalled, and only the skipped names make the reply a failure. For
// example, skipping "Cam 2" and "Cam 5" gives "Not online, skipped: Cam 2, Cam 5".
awaitable<Outcome> recall_camera_state(app::AppState& state, const Json&) {
  const auto recalled = co_await recall_camera_state_on_all(state);
  if (!recalled) co_return core::fail(recalled.error());
  if (recalled->skipped.empty()) co_return Outcome{};
  std::string names;
  for (const auto& name : recalled->skipped) names += (names.empty() ? "" : ", ") + name;
  co_return core::fail("Not online, skipped: " + names);
}

// The first seven entries may run while locked. The other seven, which act on cameras, their armed
// flags or their stored states, are refused while the panel is locked.
constexpr std::array<ControlCommand, 14> kCommands = {{
    {"lock", true, &lock},
    {"state", true, &send_state},
    {"select", true, &select},
    {"ndiArm", true, &ndi_arm},
    {"viewMode", true, &view_mode},
    {"reconnect", true, &reconnect},
    {"ndiRecord", true, &ndi_record},
    {"act", false, &act},
    {"arm", false, &arm},
    {"audio", false, &audio},
    {"stream", false, &stream},
    {"recordArmed", false, &record_armed},
    {"storeCameraState", false, &store_camera_state},
    {"recallCameraState", false, &recall_camera_state},
}};

}  // namespace

// A linear scan with exact, case-sensitive comparison.
const ControlCommand* find_control_command(std::string_view name) {
  for (const auto& command : kCommands)
    if (command.name == name) return &command;
  return nullptr;
}

// A missing or null channel gives the selected channel as stored. Integers are accepted only in
// 1..kChannelCount and become 0-based, so 3 gives 2. Negative numbers and zero become 0, which the
// range check refuses. A float such as 3.0 is not an integer and is refused too.
core::Result<std::size_t> parse_control_channel(const nlohmann::json& request, const app::AppState& state) {
  const Json* channel = member(request, "channel");
  if (!channel || channel->is_null()) return state.selected_channel.load();
  if (channel->is_number_integer()) {
    const bool positive = channel->is_number_unsigned() || channel->get<std::int64_t>() > 0;
    const auto number = positive ? channel->get<std::uint64_t>() : 0;
    if (number >= 1 && number <= app::kChannelCount) return number - 1;
  }
  return core::fail("\"channel\" must be 1\u20268");
}

// A value present as null, a number, or any string other than "toggle" is refused.
core::Result<bool> parse_control_toggle(const nlohmann::json& request, bool current) {
  const Json* value = member(request, "value");
  if (!value || (value->is_string() && value->get<std::string>() == "toggle")) return !current;
  if (value->is_boolean()) return value->get<bool>();
  return core::fail(R"("value" must be true, false or "toggle")");
}

}  // namespace tavrin::commands

/*
 * Registers the application's commands with the dispatcher area by area, and defines the panel,
 * NDI and recording, and control-port groups here. Each handler reads its named arguments first
 * and then the app state, and replies with the first failure it meets. On success it replies with
 * the null reply or with compact JSON. Blocking work (the NDI log append, the source finder, the
 * recording status and the config write) is wrapped in a lambda that captures by value what it
 * needs. That lambda runs on the runtime's blocking pool while the coroutine only waits for its
 * result.
 */
#include "commands/register_commands.hpp"

#include "app/app_state.hpp"
#include "app/dispatcher.hpp"
#include "commands/album_commands.hpp"
#include "commands/audio_link_commands.hpp"
#include "commands/camera_feature_commands.hpp"
#include "commands/channel_commands.hpp"
#include "commands/control_port.hpp"
#include "commands/desk_commands.hpp"
#include "commands/midi_commands.hpp"
#include "commands/run_action.hpp"
#include "commands/camera_state_commands.hpp"
#include "commands/panel_commands.hpp"
#include "commands/recording_commands.hpp"
#include "commands/show_commands.hpp"
#include "commands/stream_change_command.hpp"
#include "commands/tally_commands.hpp"
#include "control/control_server_state.hpp"
#include "core/json_writer.hpp"
#include "core/run_blocking.hpp"
#include "core/runtime.hpp"
#include "ndi/ndi_log.hpp"
#include "ndi/ndi_engine.hpp"
#include "ndi/record/recording_settings.hpp"
#include "ndi/record/recording_status.hpp"
#include "ndi/recording_config.hpp"

#include <nlohmann/json.hpp>

namespace tavrin::commands {

using app::CommandCall;
using Reply = core::Result<std::string>;

// Each area adds its own command names. The groups defined below come first, and the rest come
// from their own command files.
void register_commands(app::Dispatcher& dispatcher) {
  register_panel_commands(dispatcher);
  register_ndi_commands(dispatcher);
  register_ndi_preview_commands(dispatcher);
  register_control_commands(dispatcher);
  register_discover_commands(dispatcher);
  register_desk_commands(dispatcher);
  register_show_commands(dispatcher);
  register_tally_commands(dispatcher);
  register_channel_commands(dispatcher);
  register_midi_commands(dispatcher);
  register_camera_feature_commands(dispatcher);
  register_audio_link_commands(dispatcher);
  register_stream_change_command(dispatcher);
  register_act_command(dispatcher);
  register_camera_state_commands(dispatcher);
  register_album_commands(dispatcher);
}

void register_panel_commands(app::Dispatcher& dispatcher) {
  dispatcher.add_async("set_locked", [](CommandCall call) -> boost::asio::awaitable<Reply> {
    auto locked = call.arg<bool>("locked");
    // Arguments are checked before the state is fetched, so a missing or mistyped argument is
    // reported even when the state is unavailable.
    if (!locked) co_return core::fail(locked.error());
    auto state = call.state();
    if (!state) co_return core::fail(state.error());
    co_await set_panel_locked(**state, *locked);
    co_return std::string(app::kNullReply);
  });
  dispatcher.add_async("set_selected", [](CommandCall call) -> boost::asio::awaitable<Reply> {
    auto index = call.arg<std::uint64_t>("index");
    if (!index) co_return core::fail(index.error());
    auto state = call.state();
    if (!state) co_return core::fail(state.error());
    // The index is checked against the app's channels before select_channel sees it, so an
    // out-of-range index fails with check_channel_index's message.
    if (auto checked = app::check_channel_index(**state, *index); !checked) co_return core::fail(checked.error());
    co_await select_channel(**state, *index);
    co_return std::string(app::kNullReply);
  });
}

void register_ndi_commands(app::Dispatcher& dispatcher) {
  dispatcher.add_async("ndi_log", [](CommandCall call) -> boost::asio::awaitable<Reply> {
    auto line = call.arg<std::string>("line");
    if (!line) co_return core::fail(line.error());
    // GCC 12: the work is built before the co_await, not inside it.
    auto append = [text = "page: " + *line] { ndi::append_ndi_log(text); };
    co_await core::run_blocking(call.app().runtime->blocking(), std::move(append));
    co_return std::string(app::kNullReply);
  });
  dispatcher.add_async("ndi_sources", [](CommandCall call) -> boost::asio::awaitable<Reply> {
    auto state = call.state();
    if (!state) co_return core::fail(state.error());
    // The first call loads the runtime and starts the finder: blocking work.
    auto list = [engine = (*state)->ndi_engine] { return ndi::ensure_finder_and_list_sources(*engine); };
    auto sources = co_await core::run_blocking(call.app().runtime->blocking(), std::move(list));
    // A finder failure becomes the reply's error. Otherwise each source is sent as a {name, url}
    // object, in the order the finder listed them.
    if (!sources) co_return core::fail(sources.error());
    nlohmann::ordered_json reply = nlohmann::ordered_json::array();
    for (const auto& source : *sources) reply.push_back({{"name", source.name}, {"url", source.url}});
    co_return core::write_json_compact(reply);
  });
  // The shell makes the window on its main thread, whichever thread calls.
  dispatcher.add_sync("rec_open_settings", [](const CommandCall& call) -> Reply {
    // The command is registered as sync because the shell takes care of the thread, so nothing
    // here needs to wait.
    if (auto opened = call.app().shell->open_recording_window(); !opened) return core::fail(opened.error());
    return std::string(app::kNullReply);
  });
  dispatcher.add_async("rec_get_config", [](CommandCall call) -> boost::asio::awaitable<Reply> {
    auto state = call.state();
    if (!state) co_return core::fail(state.error());
    // The settings snapshot is read in the handler itself, without the blocking pool, unlike the
    // status and the config write.
    co_return ndi::serialize_recording_config((*state)->recorder->snapshot_settings());
  });
  // The status asks the file system for sizes and free space.
  dispatcher.add_async("rec_status", [](CommandCall call) -> boost::asio::awaitable<Reply> {
    auto state = call.state();
    if (!state) co_return core::fail(state.error());
    auto build = [recorder = (*state)->recorder] {
      // Building and serializing the status both happen on the pool, so the coroutine receives the
      // finished reply string.
      return ndi::serialize_recording_status(ndi::build_recording_status(*recorder));
    };
    co_return co_await core::run_blocking(call.app().runtime->blocking(), std::move(build));
  });
  dispatcher.add_async("rec_set_config", [](CommandCall call) -> boost::asio::awaitable<Reply> {
    auto config = call.arg<ndi::RecordingConfig>("config");
    if (!config) co_return core::fail(config.error());
    auto state = call.state();
    if (!state) co_return core::fail(state.error());
    // Writing "recording.json" blocks.
    auto store = [recorder = (*state)->recorder, config = std::move(*config)]() mutable {
      return ndi::set_recording_config(*recorder, std::move(config));
    };
    auto stored = co_await core::run_blocking(call.app().runtime->blocking(), std::move(store));
    if (!stored) co_return core::fail(stored.error());
    // The reply serializes the config that set_recording_config returned, not the one the page
    // sent.
    co_return ndi::serialize_recording_config(*stored);
  });
  dispatcher.add_async("rec_set_armed", [](CommandCall call) -> boost::asio::awaitable<Reply> {
    auto index = call.arg<std::uint64_t>("index");
    if (!index) co_return core::fail(index.error());
    auto armed = call.arg<bool>("armed");
    if (!armed) co_return core::fail(armed.error());
    // The range check comes before the state lookup and numbers channels from 1, so index 8 with
    // kRecordingCameras at 8 replies "No channel 9.".
    if (*index >= ndi::kRecordingCameras) co_return core::fail("No channel " + std::to_string(*index + 1) + ".");
    auto state = call.state();
    if (!state) co_return core::fail(state.error());
    auto stored = co_await set_ndi_armed(**state, *index, *armed);
    if (!stored) co_return core::fail(stored.error());
    co_return std::string(app::kNullReply);
  });
  dispatcher.add_async("rec_start", [](CommandCall call) -> boost::asio::awaitable<Reply> {
    auto state = call.state();
    if (!state) co_return core::fail(state.error());
    auto started = co_await start_desk_recording(**state);
    // The start's refusal is passed through unchanged as the reply's error.
    if (!started) co_return core::fail(started.error());
    co_return std::string(app::kNullReply);
  });
  dispatcher.add_async("rec_stop", [](CommandCall call) -> boost::asio::awaitable<Reply> {
    auto state = call.state();
    if (!state) co_return core::fail(state.error());
    // The null reply is sent only after stop_recording resolves, so the page hears back once the
    // stop has completed.
    co_await stop_recording(**state);
    co_return std::string(app::kNullReply);
  });
}

void register_control_commands(app::Dispatcher& dispatcher) {
  dispatcher.add_sync("control_status", [](const CommandCall& call) -> Reply {
    auto state = call.state();
    if (!state) return core::fail(state.error());
    // The control server is read once into a snapshot, and only that snapshot is turned into JSON
    // fields.
    return control::control_status_fields_json(control::control_status_snapshot(*(*state)->control_server));
  });
  // set_control is registered by its own function rather than here.
  register_set_control_command(dispatcher);
}

}  // namespace tavrin::commands

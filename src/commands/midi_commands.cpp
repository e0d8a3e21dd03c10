/*
 * Serves the MIDI settings: the desk's control map, the live MIDI status together with the control
 * catalogue, and the learn slot. get_midi builds an ordered JSON object with the keys map, status
 * and catalogue. set_midi_map replaces the map while holding the desk lock, then saves and marks
 * the show dirty. set_midi_learning changes the learn slot in the MIDI values and passes the
 * rebuilt status to the status sink.
 */
#include "commands/midi_commands.hpp"

#include "app/app_state.hpp"
#include "app/dispatcher.hpp"
#include "core/json_writer.hpp"
#include "desk/desk_json_read.hpp"
#include "desk/desk_json_write.hpp"
#include "midi/midi_catalogue.hpp"

#include <nlohmann/json.hpp>

namespace tavrin::commands {

using app::CommandCall;
using Reply = core::Result<std::string>;

boost::asio::awaitable<std::string> get_midi(app::AppState& state) {
  nlohmann::ordered_json reply;
  {
    // The desk first, then the MIDI state: the one order these two are taken in.
    auto desk = co_await state.desk.lock();
    reply["map"] = desk::to_json(desk->midiMap);
    reply["status"] = midi::to_json(midi::midi_status_snapshot(*state.midi_state));
  }
  // The catalogue is built after the lock is released, because it comes from midi_catalogue() and
  // not from shared state.
  nlohmann::ordered_json catalogue = nlohmann::ordered_json::array();
  for (const auto& entry : midi::midi_catalogue())
    catalogue.push_back({{"key", entry.key}, {"label", entry.label}, {"group", entry.group}, {"hint", entry.hint}});
  reply["catalogue"] = std::move(catalogue);
  co_return core::write_json_compact(reply);
}

boost::asio::awaitable<void> set_midi_map(app::AppState& state, desk::MidiControlMap map) {
  {
    auto desk = co_await state.desk.lock();
    // The lock is released before save_desk, which is passed the desk itself and not this locked
    // view.
    desk->midiMap = std::move(map);
  }
  co_await desk::save_desk(state.desk, state.desk_file);
  co_await desk::mark_show_dirty(state.current_show, *state.app_handle.shell);
}

void set_midi_learning(app::AppState& state, std::optional<std::int32_t> slot) {
  midi::MidiInputState& midi_state = *state.midi_state;
  // The status is built from the values inside the same update that changes them, so it always
  // matches the new learn slot.
  auto status = midi_state.values.update([&slot](midi::MidiInputState::Values& values) {
    values.learning = slot;
    return midi::build_midi_status(values);
  });
  // The sink is called outside the update.
  midi_state.status_sink(std::move(status));
}

void register_midi_commands(app::Dispatcher& dispatcher) {
  dispatcher.add_async("get_midi", [](CommandCall call) -> boost::asio::awaitable<Reply> {
    auto state = call.state();
    if (!state) co_return core::fail(state.error());
    co_return co_await get_midi(**state);
  });
  dispatcher.add_async("set_midi_map", [](CommandCall call) -> boost::asio::awaitable<Reply> {
    auto map = call.arg<desk::MidiControlMap>("map");
    if (!map) co_return core::fail(map.error());
    auto state = call.state();
    if (!state) co_return core::fail(state.error());
    co_await set_midi_map(**state, std::move(*map));
    co_return std::string(app::kNullReply);
  });
  // The learn commands are registered as synchronous handlers, because set_midi_learning does not
  // await anything.
  dispatcher.add_sync("midi_learn", [](const CommandCall& call) -> Reply {
    auto slot = call.arg<std::int32_t>("slot");
    if (!slot) return core::fail(slot.error());
    auto state = call.state();
    if (!state) return core::fail(state.error());
    set_midi_learning(**state, *slot);
    return std::string(app::kNullReply);
  });
  dispatcher.add_sync("midi_cancel_learn", [](const CommandCall& call) -> Reply {
    auto state = call.state();
    if (!state) return core::fail(state.error());
    set_midi_learning(**state, std::nullopt);
    return std::string(app::kNullReply);
  });
}

}  // namespace tavrin::commands

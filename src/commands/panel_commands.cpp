/*
 * Handles the panel lock and the channel selection. Each swaps its atomic with exchange, and only
 * a real change stops drives through stop_channel_motion. The notices that follow are sent on
 * every call.
 */
#include "commands/panel_commands.hpp"

#include "app/app_state.hpp"
#include "commands/input_actions.hpp"

#include <nlohmann/json.hpp>

namespace tavrin::commands {

boost::asio::awaitable<void> set_panel_locked(app::AppState& state, bool locked) {
  const bool was_locked = state.panel_locked.exchange(locked);
  // Drives stop only on the change from unlocked to locked; locking an already locked panel, or
  // unlocking, leaves them running.
  if (locked && !was_locked) co_await stop_channel_motion(state, state.selected_channel.load());
  state.app_handle.shell->emit("locked", locked);
  control::push_update_notice(*state.control_server, control::DeskChanged{});
}

boost::asio::awaitable<void> select_channel(app::AppState& state, std::uint64_t index) {
  const std::uint64_t previous = state.selected_channel.exchange(index);
  // The previous index may be outside the channel list; stop_channel_motion ignores such an index.
  if (previous != index) co_await stop_channel_motion(state, previous);
  announce_selection(state, index);
}

}  // namespace tavrin::commands

#include "commands/panel_commands.hpp"

#include "app/app_state.hpp"
#include "app/emitters.hpp"

#include <nlohmann/json.hpp>

namespace tavrin::commands {

boost::asio::awaitable<void> set_panel_locked(app::AppState& state, bool locked) {
  state.panel_locked.exchange(locked);
  state.app_handle.shell->emit("locked", locked);
  control::push_update_notice(*state.control_server, control::DeskChanged{});
  co_return;
}

boost::asio::awaitable<void> select_channel(app::AppState& state, std::uint64_t index) {
  state.selected_channel.exchange(index);
  state.ndi_engine->select_slot(index);
  app::emit_index_event(*state.app_handle.shell, "selected", index);
  control::push_update_notice(*state.control_server, control::DeskChanged{});
  co_return;
}

}  // namespace tavrin::commands

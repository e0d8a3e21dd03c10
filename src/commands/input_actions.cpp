/*
 * Carries out input items from the remote inputs and stops a channel's drives. run_input_actions
 * takes each item in turn: an action item goes to run_action, and a select item updates
 * selected_channel and then calls announce_selection. stop_channel_motion takes the pending stops
 * out of the input_motion record while holding its lock, releases the lock, and then runs those
 * stops through run_input_actions.
 */
#include "commands/input_actions.hpp"

#include "app/app_state.hpp"
#include "app/axis_drive.hpp"
#include "app/emitters.hpp"
#include "channel/channel.hpp"
#include "commands/run_action.hpp"

namespace tavrin::commands {

void announce_selection(app::AppState& state, std::size_t index) {
  ndi::set_ndi_selection(*state.ndi_engine, index);
  app::emit_index_event(*state.app_handle.shell, "selected", index);
  control::push_update_notice(*state.control_server, control::DeskChanged{});
}

boost::asio::awaitable<void> run_input_actions(app::AppState& state, std::vector<app::InputItem> items) {
  for (auto& item : items) {
    if (auto* act = std::get_if<app::ActionItem>(&item)) {
      co_await run_action(state, act->channel, std::move(act->action));
    } else {
      const auto& select = std::get<app::SelectItem>(item);
      // The new selection is stored before it is announced, so anything that reacts to the notice
      // reads the new channel.
      state.selected_channel.store(select.channel);
      announce_selection(state, select.channel);
    }
  }
}

boost::asio::awaitable<void> stop_channel_motion(app::AppState& state, std::size_t index) {
  // An index beyond the channel list does nothing.
  if (index >= state.channels.size()) co_return;
  // The online status is read before the axis lock is taken, and it decides whether
  // release_axis_moves returns stops to send.
  const bool online = channel::published(*state.channels[index]).status == channel::ChannelStatus::Online;
  std::vector<app::InputItem> stops;
  {
    auto axes = co_await state.input_motion.lock();
    stops = app::release_axis_moves(*axes, index, online);
  }
  // The stops run after the axis lock is released, so the record is not held across the awaits of
  // the actions.
  co_await run_input_actions(state, std::move(stops));
}

}  // namespace tavrin::commands

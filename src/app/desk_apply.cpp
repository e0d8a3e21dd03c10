#include "app/desk_apply.hpp"

#include "app/app_state.hpp"
#include "channel/channel_session.hpp"
#include "core/unicode.hpp"
#include "desk/normalize.hpp"

namespace tavrin::app {

bool connection_changed(const desk::ChannelConfig& before, const desk::ChannelConfig& after) {
  if (core::trim_white_space(before.host) != core::trim_white_space(after.host) || before.port != after.port ||
      before.isEnabled != after.isEnabled || before.protocolKind != after.protocolKind ||
      before.viscaTransport != after.viscaTransport)
    return true;
  return after.protocolKind == desk::ProtocolKind::PanasonicHcRop &&
         (before.username != after.username || before.password != after.password);
}

boost::asio::awaitable<desk::Desk> apply_desk_to_channels(AppState& state, desk::Desk desk, bool full_reconnect,
                                                    [[maybe_unused]] const core::AsyncMutex::Guard& held) {
  desk = normalize_desk_channels(std::move(desk));
  const std::size_t pairs = std::min(state.channels.size(), desk.channels.size());
  for (std::size_t slot = 0; slot < pairs; ++slot) {
    const auto& runtime = state.channels[slot];
    const desk::ChannelConfig& after = desk.channels[slot];
    desk::ChannelConfig before;
    {
      auto config = co_await runtime->config.lock();
      before = std::move(*config);
      *config = clone_channel_config(after);
    }
    if (!full_reconnect && !connection_changed(before, after)) continue;
    // Stops the channel, and starts it again only when it wants a session.
    co_await channel::connect_channel_session(runtime);
  }
  {
    auto stored = co_await state.desk.lock();
    *stored = snapshot_desk(desk);
  }
  co_await save_desk(state.desk, state.desk_file);
  control::push_update_notice(*state.control_server, control::AllChannelsChanged{});
  control::push_update_notice(*state.control_server, control::DeskChanged{});
  co_return desk;
}

}  // namespace tavrin::app

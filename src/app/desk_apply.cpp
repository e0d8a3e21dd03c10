#include "app/desk_apply.hpp"

#include "app/app_state.hpp"
#include "channel/channel.hpp"
#include "core/unicode.hpp"
#include "desk/normalize.hpp"

namespace tavrin::app {

bool connection_changed(const desk::ChannelConfig& before, const desk::ChannelConfig& after) {
  return core::trim_white_space(before.host) != core::trim_white_space(after.host) || before.port != after.port ||
         before.isEnabled != after.isEnabled || before.protocolKind != after.protocolKind ||
         before.viscaTransport != after.viscaTransport;
}

namespace {

// Slot by slot, gives each runtime its new configuration and restarts it
// (stops it, and starts it again when it wants a session): every channel with
// `full_reconnect`, otherwise only those whose connection changed.
boost::asio::awaitable<void> configure_channel_runtimes(AppState& state,
                                                        const std::vector<desk::ChannelConfig>& channels,
                                                        bool full_reconnect) {
  const std::size_t pairs = std::min(state.channels.size(), channels.size());
  for (std::size_t slot = 0; slot < pairs; ++slot) {
    const auto& runtime = state.channels[slot];
    const desk::ChannelConfig& after = channels[slot];
    channel::ConfigEdit replace = [&after](desk::ChannelConfig& config) { config = clone_channel_config(after); };
    const channel::ConfigChange change = co_await channel::post_config_edit(runtime, std::move(replace));
    if (!full_reconnect && !connection_changed(change.before, after)) continue;
    // Stops the channel, and starts it again only when it wants a session.
    co_await channel::connect_channel_session(runtime);
  }
}

// Saves desk.json and tells the control port that all channels and the desk
// changed.
boost::asio::awaitable<void> save_and_announce_desk(AppState& state) {
  co_await save_desk(state.desk, state.desk_file);
  control::push_update_notice(*state.control_server, control::AllChannelsChanged{});
  control::push_update_notice(*state.control_server, control::DeskChanged{});
}

}  // namespace

boost::asio::awaitable<desk::Desk> apply_desk_to_channels(AppState& state, desk::Desk desk, bool full_reconnect,
                                                    [[maybe_unused]] const core::AsyncMutex::Guard& held) {
  desk = normalize_desk_channels(std::move(desk));
  co_await configure_channel_runtimes(state, desk.channels, full_reconnect);
  {
    auto stored = co_await state.desk.lock();
    *stored = snapshot_desk(desk);
  }
  co_await save_and_announce_desk(state);
  co_return desk;
}

boost::asio::awaitable<desk::Desk> apply_channels_to_desk(AppState& state, std::vector<desk::ChannelConfig> channels,
                                                          [[maybe_unused]] const core::AsyncMutex::Guard& held) {
  desk::Desk normalized;
  normalized.channels = std::move(channels);
  normalized = normalize_desk_channels(std::move(normalized));
  co_await configure_channel_runtimes(state, normalized.channels, false);
  desk::Desk applied;
  {
    auto stored = co_await state.desk.lock();
    stored->channels = std::move(normalized.channels);
    applied = snapshot_desk(*stored);
  }
  co_await save_and_announce_desk(state);
  co_return applied;
}

}  // namespace tavrin::app

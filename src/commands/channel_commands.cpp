/*
 * Registers the channel commands: apply_configs, connect_channel, disconnect_channel, connect_all,
 * set_exp_recall and set_armed. A flag change is applied first to the channel's runtime through
 * post_config_edit. The runtime's resulting configuration is then copied into the desk inside one
 * desk edit with a ChannelChanged notice, and the reply is the whole desk. Commands that take an
 * index check it with check_channel_index before state.channels is indexed.
 */
#include "commands/channel_commands.hpp"

#include "app/app_state.hpp"
#include "app/desk_apply.hpp"
#include "app/desk_edit.hpp"
#include "app/dispatcher.hpp"
#include "channel/channel.hpp"
#include "desk/desk_json_read.hpp"
#include "desk/desk_json_write.hpp"

namespace tavrin::commands {

using app::CommandCall;
using Reply = core::Result<std::string>;

namespace {

// Sets one flag of a channel's configuration in its runtime and in the desk,
// both from the runtime's copy, as one desk edit.
boost::asio::awaitable<desk::Desk> update_channel_flag(app::AppState& state, std::size_t index,
                                                       bool desk::ChannelConfig::*flag, bool value) {
  desk::Desk reply;
  app::DeskEdit edit = [&](const core::AsyncMutex::Guard&) -> boost::asio::awaitable<void> {
    // flag is a member pointer such as &ChannelConfig::recordArmed, so one edit serves every bool
    // setting.
    channel::ConfigEdit set_flag = [flag, value](desk::ChannelConfig& config) { config.*flag = value; };
    // The runtime changes first, and the desk then takes its `after` copy, so both hold the same
    // configuration.
    channel::ConfigChange change = co_await channel::post_config_edit(state.channels[index], std::move(set_flag));
    auto desk = co_await state.desk.lock();
    // When the index is beyond the desk's channels, the runtime is still changed but the desk is
    // not.
    if (index < desk->channels.size()) desk->channels[index] = std::move(change.after);
    // The snapshot is taken under the desk lock, just after the change.
    reply = desk::snapshot_desk(*desk);
  };
  app::DeskEditSteps steps{.notice = control::ChannelChanged{index}};
  co_await app::commit_desk_edit(state, std::move(edit), std::move(steps));
  co_return reply;
}

// connect_channel and disconnect_channel.
boost::asio::awaitable<Reply> run_session_command(CommandCall call, bool connect) {
  auto index = call.arg<std::uint64_t>("index");
  if (!index) co_return core::fail(index.error());
  auto state = call.state();
  if (!state) co_return core::fail(state.error());
  // This check keeps the subscript below in range.
  if (auto checked = app::check_channel_index(**state, *index); !checked) co_return core::fail(checked.error());
  // The runtime's shared pointer is copied, so it stays alive for the whole connect or disconnect.
  auto runtime = (*state)->channels[*index];
  if (connect)
    co_await channel::connect_channel_session(std::move(runtime));
  else
    co_await channel::disconnect_channel_session(std::move(runtime));
  co_return std::string(app::kNullReply);
}

using FlagBody = boost::asio::awaitable<desk::Desk> (*)(app::AppState&, std::size_t, bool);

// set_exp_recall and set_armed: the index, then the flag under `key`.
boost::asio::awaitable<Reply> run_flag_command(CommandCall call, std::string key, FlagBody body) {
  auto index = call.arg<std::uint64_t>("index");
  if (!index) co_return core::fail(index.error());
  auto value = call.arg<bool>(key);
  if (!value) co_return core::fail(value.error());
  auto state = call.state();
  if (!state) co_return core::fail(state.error());
  // update_channel_flag indexes state.channels without checking, so this check must come first.
  if (auto checked = app::check_channel_index(**state, *index); !checked) co_return core::fail(checked.error());
  co_return desk::serialize_desk(co_await body(**state, *index, *value));
}

}  // namespace

boost::asio::awaitable<desk::Desk> apply_channel_configs(app::AppState& state,
                                                         std::vector<desk::ChannelConfig> configs) {
  // Held from the moment the old configurations are read until the desk, the
  // runtimes and desk.json all hold the new ones.
  auto held = co_await state.desk_apply.lock();
  // The apply coroutine is created while desk_apply is held, and it runs under that lock when
  // awaited.
  auto applying = app::apply_channels_to_desk(state, std::move(configs), held);
  desk::Desk applied = co_await std::move(applying);
  // The show is marked dirty while desk_apply is still held, and the lock is released on return.
  co_await desk::mark_show_dirty(state.current_show, *state.app_handle.shell);
  co_return applied;
}

boost::asio::awaitable<void> connect_all_channels(app::AppState& state) {
  co_await channel::auto_connect_channels(state.channels);
}

boost::asio::awaitable<desk::Desk> set_channel_record_armed(app::AppState& state, std::size_t index, bool armed) {
  // Returns the awaitable of update_channel_flag directly, with recordArmed as the flag.
  return update_channel_flag(state, index, &desk::ChannelConfig::recordArmed, armed);
}

boost::asio::awaitable<desk::Desk> set_channel_exp_recall(app::AppState& state, std::size_t index, bool enabled) {
  return update_channel_flag(state, index, &desk::ChannelConfig::expRecallEnabled, enabled);
}

void register_channel_commands(app::Dispatcher& dispatcher) {
  dispatcher.add_async("apply_configs", [](CommandCall call) -> boost::asio::awaitable<Reply> {
    auto configs = call.arg<std::vector<desk::ChannelConfig>>("configs");
    if (!configs) co_return core::fail(configs.error());
    auto state = call.state();
    if (!state) co_return core::fail(state.error());
    // The reply is the desk as the apply left it.
    co_return desk::serialize_desk(co_await apply_channel_configs(**state, std::move(*configs)));
  });
  dispatcher.add_async("connect_channel", [](CommandCall call) { return run_session_command(std::move(call), true); });
  dispatcher.add_async("disconnect_channel",
                       [](CommandCall call) { return run_session_command(std::move(call), false); });
  dispatcher.add_async("connect_all", [](CommandCall call) -> boost::asio::awaitable<Reply> {
    auto state = call.state();
    if (!state) co_return core::fail(state.error());
    co_await connect_all_channels(**state);
    co_return std::string(app::kNullReply);
  });
  dispatcher.add_async("set_exp_recall", [](CommandCall call) {
    // "enabled" is the argument key, so set_exp_recall reads index and enabled.
    return run_flag_command(std::move(call), "enabled", &set_channel_exp_recall);
  });
  dispatcher.add_async("set_armed", [](CommandCall call) {
    return run_flag_command(std::move(call), "armed", &set_channel_record_armed);
  });
}

}  // namespace tavrin::commands

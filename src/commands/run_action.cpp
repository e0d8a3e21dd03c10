#include "commands/run_action.hpp"

#include "app/app_state.hpp"
#include "app/desk_edit.hpp"
#include "app/dispatcher.hpp"
#include "channel/action_executor.hpp"
#include "channel/action_json.hpp"
#include "channel/preset_recall.hpp"
#include "channel/state_publication.hpp"
#include "commands/preset_records.hpp"

#include <algorithm>
#include <functional>
#include <variant>

namespace tavrin::commands {

using app::CommandCall;
using Reply = core::Result<std::string>;

namespace {

using ChannelEdit = std::function<void(desk::ChannelConfig&)>;

// Edits the desk's channel at `index` and mirrors it into the channel's
// runtime, as one desk edit that the channel's control-port clients hear of.
// A desk without that channel is left alone.
boost::asio::awaitable<void> edit_preset_records(app::AppState& state, std::size_t index, ChannelEdit edit) {
  if (index >= state.channels.size()) co_return;
  app::DeskEdit change = [&](const core::AsyncMutex::Guard&) -> boost::asio::awaitable<void> {
    desk::ChannelConfig changed;
    {
      auto desk = co_await state.desk.lock();
      if (index >= desk->channels.size()) co_return;
      edit(desk->channels[index]);
      changed = desk::clone_channel_config(desk->channels[index]);
    }
    auto config = co_await state.channels[index]->config.lock();
    *config = std::move(changed);
  };
  app::DeskEditSteps steps{.notice = control::ChannelChanged{index}};
  co_await app::commit_desk_edit(state, std::move(change), std::move(steps));
}

// Starts the sequences that put the preset's records back; they run on
// after this returns, owned by the application's task group.
boost::asio::awaitable<void> start_preset_recall(app::AppState& state,
                                                 const std::shared_ptr<channel::ChannelRuntime>& runtime,
                                                 std::int32_t preset) {
  desk::ChannelConfig config;
  {
    auto locked = co_await runtime->config.lock();
    config = desk::clone_channel_config(*locked);
  }
  const PresetRecall recall = gather_preset_recall(config, preset);
  if (recall.empty()) co_return;
  if (recall.focus) state.app_handle.spawn(channel::recall_preset_focus(runtime, *recall.focus));
  if (recall.exposure) state.app_handle.spawn(channel::apply_preset_exposure(runtime, *recall.exposure));
  if (recall.tracking || recall.advanced) {
    double delay = 0;
    {
      auto desk = co_await state.desk.lock();
      delay = std::clamp(desk->presetTrackingDelay, 0.0, 5.0);
    }
    state.app_handle.spawn(channel::restore_preset_tracking(runtime, delay, recall.tracking, recall.advanced));
  }
}

}  // namespace

boost::asio::awaitable<void> run_action(app::AppState& state, std::size_t index, channel::Action action) {
  if (index >= state.channels.size()) co_return;
  auto runtime = state.channels[index];
  // The three preset types carry the preset number.
  const std::int32_t* number = std::get_if<std::int32_t>(&action.value);
  const std::int32_t preset = number ? *number : 0;
  const bool store = number && action.type == channel::ActionType::StorePreset;
  const bool clear = number && action.type == channel::ActionType::ClearPreset;
  const bool recall = number && action.type == channel::ActionType::RecallPreset;

  desk::ProtocolKind kind{};
  if (store || clear) {
    {
      auto config = co_await runtime->config.lock();
      kind = config->protocolKind;
    }
    if (!preset_in_camera_range(kind, preset)) co_return;
  }

  co_await channel::execute_action(runtime, std::move(action));

  if (store) {
    const channel::ChannelState snapshot = co_await channel::snapshot_channel_state(runtime);
    ChannelEdit edit = [kind, &snapshot, preset](desk::ChannelConfig& channel) {
      record_stored_preset(channel, kind, snapshot, preset);
    };
    auto editing = edit_preset_records(state, index, std::move(edit));
    co_await std::move(editing);
  } else if (clear) {
    ChannelEdit edit = [preset](desk::ChannelConfig& channel) { forget_preset(channel, preset); };
    auto editing = edit_preset_records(state, index, std::move(edit));
    co_await std::move(editing);
  } else if (recall) {
    co_await start_preset_recall(state, runtime, preset);
  }
}

void register_act_command(app::Dispatcher& dispatcher) {
  dispatcher.add_async("act", [](CommandCall call) -> boost::asio::awaitable<Reply> {
    auto index = call.arg<std::uint64_t>("index");
    if (!index) co_return core::fail(index.error());
    auto action = call.arg<channel::Action>("action");
    if (!action) co_return core::fail(action.error());
    auto state = call.state();
    if (!state) co_return core::fail(state.error());
    if (auto checked = app::check_channel_index(**state, *index); !checked) co_return core::fail(checked.error());
    co_await run_action(**state, *index, std::move(*action));
    co_return std::string(app::kNullReply);
  });
}

}  // namespace tavrin::commands

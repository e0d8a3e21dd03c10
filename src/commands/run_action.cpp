#include "commands/run_action.hpp"

#include "app/app_state.hpp"
#include "app/desk_edit.hpp"
#include "app/dispatcher.hpp"
#include "channel/action_json.hpp"
#include "channel/channel.hpp"
#include "commands/preset_records.hpp"

#include <algorithm>
#include <functional>
#include <variant>

namespace tavrin::commands {

using app::CommandCall;
using Reply = core::Result<std::string>;

namespace {

using ChannelEdit = std::function<void(desk::ChannelConfig&)>;

// Edits the desk's channel at `index` and sends the result to the channel's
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
    channel::ConfigEdit replace = [&changed](desk::ChannelConfig& config) { config = std::move(changed); };
    co_await channel::post_config_edit(state.channels[index], std::move(replace));
  };
  app::DeskEditSteps steps{.notice = control::ChannelChanged{index}};
  co_await app::commit_desk_edit(state, std::move(change), std::move(steps));
}

// Starts the sequences that put the preset's records back; they run on
// after this returns, to their end, owned by the channel's task group.
boost::asio::awaitable<void> start_preset_recall(app::AppState& state,
                                                 const std::shared_ptr<channel::ChannelRuntime>& runtime,
                                                 std::int32_t preset) {
  const PresetRecall recall = gather_preset_recall(channel::channel_config(*runtime), preset);
  if (recall.empty()) co_return;
  double delay = 0;
  if (recall.tracking || recall.advanced) {
    auto desk = co_await state.desk.lock();
    delay = std::clamp(desk->presetTrackingDelay, 0.0, 5.0);
  }
  channel::start_preset_recall(runtime, recall, delay);
}

// The action and its preset bookkeeping, on the channel's strand.
boost::asio::awaitable<void> perform_action(app::AppState& state, std::size_t index, channel::Action action) {
  auto runtime = state.channels[index];
  // The three preset types carry the preset number.
  const std::int32_t* number = std::get_if<std::int32_t>(&action.value);
  const std::int32_t preset = number ? *number : 0;
  const bool store = number && action.type == channel::ActionType::StorePreset;
  const bool clear = number && action.type == channel::ActionType::ClearPreset;
  const bool recall = number && action.type == channel::ActionType::RecallPreset;

  desk::ProtocolKind kind{};
  if (store || clear) {
    kind = channel::channel_config(*runtime).protocolKind;
    if (!preset_in_camera_range(kind, preset)) co_return;
  }

  co_await channel::execute_action(runtime, std::move(action));

  if (store) {
    const channel::ChannelState snapshot = channel::snapshot_channel_state(*runtime);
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

boost::asio::awaitable<void> nothing() { co_return; }

boost::asio::awaitable<Reply> ready(Reply reply) { co_return reply; }

// Waits for the action; the state stays alive until it has ended.
boost::asio::awaitable<Reply> acted([[maybe_unused]] std::shared_ptr<app::AppState> state,
                                    boost::asio::awaitable<void> running) {
  co_await std::move(running);
  co_return std::string(app::kNullReply);
}

}  // namespace

boost::asio::awaitable<void> run_action(app::AppState& state, std::size_t index, channel::Action action) {
  if (index >= state.channels.size()) return nothing();
  return channel::enter_channel(state.channels[index], perform_action(state, index, std::move(action)));
}

void register_act_command(app::Dispatcher& dispatcher) {
  // Not a coroutine: the dispatcher calls it as the command arrives, and the
  // action reaches its channel then, so that one channel's actions run in the
  // order they came.
  dispatcher.add_async("act", [](CommandCall call) -> boost::asio::awaitable<Reply> {
    auto index = call.arg<std::uint64_t>("index");
    if (!index) return ready(core::fail(index.error()));
    auto action = call.arg<channel::Action>("action");
    if (!action) return ready(core::fail(action.error()));
    auto state = call.state();
    if (!state) return ready(core::fail(state.error()));
    if (auto checked = app::check_channel_index(**state, *index); !checked) return ready(core::fail(checked.error()));
    auto running = run_action(**state, *index, std::move(*action));
    return acted(std::move(*state), std::move(running));
  });
}

}  // namespace tavrin::commands

// Focus actions: automatic focus, focus position, focus steps and one-push
// autofocus.
#include "channel/executor_groups.hpp"
#include "channel/executor_steps.hpp"
#include "channel/focus_steps.hpp"
#include "channel/state_publication.hpp"
#include "channel/store_steps.hpp"
#include "transport/aw/aw_commands.hpp"
#include "transport/visca/visca_commands.hpp"

#include <boost/asio/this_coro.hpp>

namespace tavrin::channel {
namespace {

using desk::ProtocolKind;

// On an AW link a focus step is a timed near or far drive. The command starts it, and a spawned
// task sends the stop after the configured aw_focus_stop delay. The state is published at once,
// without waiting for the stop.
boost::asio::awaitable<void> step_focus(std::shared_ptr<ChannelRuntime> runtime, bool far) {
  if (auto aw = co_await current_link(runtime)) {
    co_await send_aw_direct(runtime, aw, std::string(far ? transport::kAwFocusFar : transport::kAwFocusNear));
    auto executor = co_await boost::asio::this_coro::executor;
    runtime->timed_tasks.spawn(std::move(executor),
                               aw_focus_stop_task(std::move(aw), runtime->timing.send.aw_focus_stop));
    co_return co_await publish_channel_state(runtime);
  }
  // Without an AW link, a step moves the stored manual focus position by one. These defaults are
  // always overwritten under the lock.
  bool automatic = true;
  std::int32_t position = 0;
  {
    auto state = co_await runtime->state.lock();
    automatic = state->focusAuto;
    position = state->focusPosition;
  }
  // In automatic focus the step sends nothing and only publishes. In manual focus, position 40
  // stepped far becomes 41.
  if (!automatic) co_await apply_focus_position(runtime, position + (far ? 1 : -1));
  co_await publish_channel_state(runtime);
}

boost::asio::awaitable<void> one_push_af(std::shared_ptr<ChannelRuntime> runtime, ProtocolKind kind) {
  // Tail Air takes no one-push focus, and the action ends with no publication.
  if (kind == ProtocolKind::ObsbotTailAir) co_return;
  if (auto aw = co_await current_link(runtime))
    co_return co_await finish_aw_direct(runtime, std::move(aw), std::string(transport::kAwOnePushFocus));
  // No reading is held for the one-push trigger.
  co_await finish_visca_step(runtime, transport::build_visca_one_push_af(), std::nullopt);
}

}  // namespace

boost::asio::awaitable<void> execute_focus_action(std::shared_ptr<ChannelRuntime> runtime, Action action) {
  const ProtocolKind kind = (co_await read_channel_config(runtime)).protocolKind;
  switch (action.type) {
    case ActionType::SetFocusAuto:
      co_await apply_focus_auto(runtime, action_flag(action));
      co_return co_await publish_channel_state(runtime);
    case ActionType::SetFocusPosition:
      co_await apply_focus_position(runtime, action_number(action));
      co_return co_await publish_channel_state(runtime);
    case ActionType::StepFocus:
      // A payload that is not a bool reads as false, which is a near step.
      co_return co_await step_focus(runtime, action_flag(action));
    case ActionType::OnePushAf:
      co_return co_await one_push_af(runtime, kind);
    default:
      co_return;
  }
}

}  // namespace tavrin::channel

/*
 * Wraps a sequence step's type and value into an Action and awaits the channel's executor on it.
 */
#include "channel/sequences/action_step.hpp"

#include "channel/planning/action_executor.hpp"

namespace tavrin::channel {

boost::asio::awaitable<void> run_action_step(std::shared_ptr<ChannelRuntime> runtime, ActionType type,
                                             ActionValue value) {
  Action action{type, std::move(value)};
  co_await execute_action(std::move(runtime), std::move(action));
}

}  // namespace tavrin::channel

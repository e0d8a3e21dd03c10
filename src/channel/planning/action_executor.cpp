/*
 * execute_action first reads the channel's live links, then execute_action_on plans and applies
 * the action on them. Planning reads the plan input over those links, picks the planner by those
 * links, and the applier sends on the same links.
 */
#include "channel/planning/action_executor.hpp"

#include "channel/planning/plan_input.hpp"
#include "channel/planning/protocol_planners.hpp"
#include "channel/sends/step_applier.hpp"

namespace tavrin::channel {

boost::asio::awaitable<void> execute_action(std::shared_ptr<ChannelRuntime> runtime, Action action) {
  StepLinks links = co_await read_step_links(runtime);
  co_await execute_action_on(std::move(runtime), std::move(links), std::move(action));
}

boost::asio::awaitable<void> execute_action_on(std::shared_ptr<ChannelRuntime> runtime, StepLinks links,
                                               Action action) {
  const PlanInput input = co_await read_plan_input(runtime, links);
  ChannelStep step = planner_of_links(links)(action, input);
  co_await apply_step(std::move(runtime), std::move(links), std::move(step));
}

}  // namespace tavrin::channel

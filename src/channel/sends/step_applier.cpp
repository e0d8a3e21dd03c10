/*
 * Carries out one planned ChannelStep on a channel, each of its optional parts in a fixed order,
 * with at most one publication at the end.
 */
#include "channel/sends/step_applier.hpp"

#include "channel/readings/interaction.hpp"
#include "channel/readings/reading_hold.hpp"
#include "channel/runtime/state_publication.hpp"
#include "channel/sends/step_sends.hpp"
#include "core/timeout.hpp"


namespace tavrin::channel {
namespace {

// Runs detached from the step: it waits the follow-up's delay, then sends without recording any
// outcome.
boost::asio::awaitable<void> follow_up_task(StepLinks links, FollowUp follow_up) {
  co_await core::sleep_for(follow_up.delay);
  co_await send_unrecorded(links, std::move(follow_up.send));
}

}  // namespace

boost::asio::awaitable<void> apply_step(std::shared_ptr<ChannelRuntime> runtime, StepLinks links, ChannelStep step) {
  if (step.store) {
    step.store(runtime->state);
  }
  if (step.remember) step.remember(*runtime);
  if (step.hold) co_await hold_reading(runtime, *step.hold, step.hold_for);
  if (step.interacting) co_await set_interacting(runtime, *step.interacting);
  // Only a VISCA drive or stop with a link sets this, so the final publish is skipped rather than
  // repeated.
  bool published = false;
  if (step.refusal)
    record_command_result(*runtime, std::move(step.refusal));
  else
    published = co_await send_step(runtime, links, std::move(step.send));
  if (step.follow_up) runtime->tasks->spawn(runtime->strand, follow_up_task(links, std::move(*step.follow_up)));
  if (step.sequence) co_await step.sequence(runtime, links);
  if (step.publish && !published) publish_channel_state(*runtime);
}

}  // namespace tavrin::channel

/*
 * Holds the sequences that restore a preset's focus, exposure and tracking through
 * run_action_step, spaced by the channel's RecallTiming. start_preset_recall must run on the
 * strand. It spawns each part the recall holds as its own task in the channel's task group, so the
 * parts run side by side on the strand and their steps can interleave. apply_preset_exposure waits
 * on the runtime's converging_shutter and iso_stepping flags through wait_while_busy.
 * restore_preset_tracking waits its delay before sending anything.
 */
#include "channel/recalls/preset_recall.hpp"

#include "channel/sequences/action_step.hpp"
#include "core/timeout.hpp"

namespace tavrin::channel {

boost::asio::awaitable<void> wait_while_busy(std::shared_ptr<ChannelRuntime> runtime, bool ChannelRuntime::*flag,
                                             std::chrono::steady_clock::duration limit,
                                             std::chrono::steady_clock::duration check) {
  // The deadline is fixed before the first look and the flag is checked before each sleep. With
  // the default 8 s shutter limit and 100 ms checks, that is at most about 80 sleeps, and the
  // function returns even if the flag is still up.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while ((*runtime).*flag && std::chrono::steady_clock::now() < deadline) co_await core::sleep_for(check);
}

boost::asio::awaitable<void> recall_preset_focus(std::shared_ptr<ChannelRuntime> runtime, std::int32_t position) {
  const RecallTiming& timing = runtime->timing.recall;
  // Focus is switched to manual first, then focus_settle (1200 ms by default) passes before the
  // position is sent.
  co_await run_action_step(runtime, ActionType::SetFocusAuto, false);
  co_await core::sleep_for(timing.focus_settle);
  co_await run_action_step(runtime, ActionType::SetFocusPosition, position);
}

boost::asio::awaitable<void> apply_preset_exposure(std::shared_ptr<ChannelRuntime> runtime,
                                                   desk::PresetExposure exposure) {
  const RecallTiming& timing = runtime->timing.recall;
  co_await run_action_step(runtime, ActionType::SetExposureAuto, exposure.exposureAuto);
  co_await core::sleep_for(timing.mode_settle);
  // Shutter and ISO are sent only with manual exposure; auto exposure goes straight to
  // compensation.
  if (!exposure.exposureAuto) {
    co_await run_action_step(runtime, ActionType::SetShutter, exposure.shutterCode);
    co_await wait_while_busy(runtime, &ChannelRuntime::converging_shutter, timing.shutter_busy_limit,
                             timing.busy_check);
    co_await run_action_step(runtime, ActionType::SetIso, exposure.iso);
    // A step_gap comes before the ISO wait, but none comes before the shutter wait.
    co_await core::sleep_for(timing.step_gap);
    co_await wait_while_busy(runtime, &ChannelRuntime::iso_stepping, timing.iso_busy_limit, timing.busy_check);
  }
  co_await run_action_step(runtime, ActionType::SetExposureCompensation, exposure.exposureCompensation);
  co_await core::sleep_for(timing.step_gap);
  co_await run_action_step(runtime, ActionType::SetBacklight, exposure.backlight);
  co_await core::sleep_for(timing.step_gap);
  co_await run_action_step(runtime, ActionType::SetFlicker, exposure.flicker);
  co_await core::sleep_for(timing.step_gap);
}

boost::asio::awaitable<void> restore_preset_tracking(std::shared_ptr<ChannelRuntime> runtime, double delay_seconds,
                                                     bool tracking,
                                                     std::optional<desk::PresetAdvancedTracking> advanced) {
  const RecallTiming& timing = runtime->timing.recall;
  // Fractional seconds are converted to the steady clock's duration, so 1.5 becomes 1500 ms; a
  // delay of 0 still makes the sleep call.
  co_await core::sleep_for(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(delay_seconds)));
  // A preset with tracking false sends nothing here; tracking is not switched off.
  if (tracking) co_await run_action_step(runtime, ActionType::SetAiTracking, true);
  // Advanced settings are sent whenever they are present, even when tracking is false.
  if (!advanced) co_return;
  co_await run_action_step(runtime, ActionType::SetTrackMode, advanced->trackMode);
  co_await core::sleep_for(timing.step_gap);
  co_await run_action_step(runtime, ActionType::SetTrackSpeed, advanced->trackSpeed);
  co_await core::sleep_for(timing.step_gap);
  co_await run_action_step(runtime, ActionType::SetAutoZoom, advanced->autoZoom);
  co_await core::sleep_for(timing.step_gap);
  co_await run_action_step(runtime, ActionType::SetOnlyMe, advanced->onlyMe);
}

void start_preset_recall(const std::shared_ptr<ChannelRuntime>& runtime, const PresetRecall& recall,
                         double tracking_delay_seconds) {
  expect_on_strand(*runtime);
  core::TaskGroup& tasks = *runtime->tasks;
  // Each part is spawned as a separate task with no order between them, so the focus, exposure and
  // tracking steps may interleave.
  if (recall.focus) tasks.spawn(runtime->strand, recall_preset_focus(runtime, *recall.focus));
  if (recall.exposure) tasks.spawn(runtime->strand, apply_preset_exposure(runtime, *recall.exposure));
  // Advanced settings alone are enough to start the tracking task.
  if (recall.tracking || recall.advanced)
    tasks.spawn(runtime->strand,
                restore_preset_tracking(runtime, tracking_delay_seconds, recall.tracking, recall.advanced));
}

}  // namespace tavrin::channel

/*
 * Starts and stops the channel's three background exposure tasks: ISO stepping, shutter
 * convergence and the OSC follow-up. Each task lives in its own locked task-handle slot. A start
 * holds that slot's lock while it takes the channel's VISCA link and spawns the task with it,
 * aborting whatever handle it replaces. ISO stepping suppresses Gain readings before it is
 * spawned, and a shutter convergence that finds no link releases Shutter suppression. Stopping
 * aborts the follow-up without waiting for it, and stops the other two by awaiting their end,
 * releasing their suppression only if they were still running.
 */
#include "channel/exposure_sequence_tasks.hpp"

#include "channel/iso_stepping.hpp"
#include "channel/osc_iso.hpp"
#include "channel/shutter_convergence.hpp"
#include "channel/visca/visca_link_slot.hpp"

#include <boost/asio/this_coro.hpp>

#include <utility>

namespace tavrin::channel {
namespace {

using transport::ViscaInquiryKind;

// Drops `reading` from the suppressed set under the reading-control lock, so poll answers may
// update it again.
boost::asio::awaitable<void> release_suppression(ChannelRuntime& runtime, ReadingKind reading) {
  auto control = co_await runtime.reading_control.lock();
  control->suppressed.erase(reading);
}

// Aborts the task in `slot` and waits for its end; true when it was running.
boost::asio::awaitable<bool> stop_task_in(core::Locked<core::TaskHandle>& slot) {
  // The handle is moved out while the slot is locked and awaited after the lock is released, so
  // the slot stays usable while the task winds down.
  core::TaskHandle task;
  {
    auto held = co_await slot.lock();
    task = std::move(*held);
  }
  // Checked before the abort, so the result tells whether the task was still running rather than
  // whether it ended after being aborted.
  const bool running = !task.finished();
  task.abort();
  co_await task.ended();
  co_return running;
}

}  // namespace

boost::asio::awaitable<void> start_iso_stepping(std::shared_ptr<ChannelRuntime> runtime) {
  auto executor = co_await boost::asio::this_coro::executor;
  // The slot's lock is held across taking the link and spawning, so two starts of the same task
  // cannot interleave.
  auto slot = co_await runtime->iso_stepping_handle.lock();
  auto link = co_await take_visca_link(runtime);
  if (!link) {
    // Without a link nothing is spawned, so the flag is cleared and the state does not show a
    // stepping that never began.
    runtime->iso_stepping = false;
    co_return;
  }
  {
    auto control = co_await runtime->reading_control.lock();
    // Gain readings are suppressed before the task is spawned, so no poll answer lands between the
    // spawn and the suppression.
    control->suppressed.insert(ViscaInquiryKind::Gain);
  }
  // A handle still here is that of a stepping that has ended, or is only
  // publishing its end.
  std::exchange(*slot, core::TaskHandle::spawn(executor, iso_stepping_task(runtime, std::move(link)))).abort();
}

boost::asio::awaitable<void> start_shutter_convergence(std::shared_ptr<ChannelRuntime> runtime) {
  auto executor = co_await boost::asio::this_coro::executor;
  auto slot = co_await runtime->shutter_convergence_handle.lock();
  auto link = co_await take_visca_link(runtime);
  if (!link) {
    co_await release_suppression(*runtime, ViscaInquiryKind::Shutter);
    runtime->converging_shutter = false;
    co_return;
  }
  std::exchange(*slot, core::TaskHandle::spawn(executor, shutter_convergence_task(runtime, std::move(link))))
      .abort();
}

boost::asio::awaitable<void> start_osc_follow_up(std::shared_ptr<ChannelRuntime> runtime) {
  auto executor = co_await boost::asio::this_coro::executor;
  auto slot = co_await runtime->osc_follow_up_handle.lock();
  auto link = co_await take_visca_link(runtime);
  // Unlike the other two starts, there is no flag to clear and no suppression to undo here.
  if (!link) co_return;
  std::exchange(*slot, core::TaskHandle::spawn(executor, osc_follow_up_task(runtime, std::move(link)))).abort();
}

boost::asio::awaitable<void> stop_exposure_sequences(std::shared_ptr<ChannelRuntime> runtime) {
  {
    core::TaskHandle pending;
    {
      auto slot = co_await runtime->osc_follow_up_handle.lock();
      pending = std::move(*slot);
    }
    // Only aborted, not awaited, unlike the two tasks below.
    pending.abort();
  }
  // Suppression is released only for a task that was still running.
  if (co_await stop_task_in(runtime->iso_stepping_handle))
    co_await release_suppression(*runtime, ViscaInquiryKind::Gain);
  if (co_await stop_task_in(runtime->shutter_convergence_handle))
    co_await release_suppression(*runtime, ViscaInquiryKind::Shutter);
}

}  // namespace tavrin::channel

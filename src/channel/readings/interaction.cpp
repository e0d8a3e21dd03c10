/*
 * Counts the drags on a channel and, when the last one ends or its time-out passes, reads back
 * every reading that was deferred during it. set_interacting raises the count and moves the shared
 * gesture_deadline later on a start, then spawns gesture_timeout_task in the session group. On an
 * end it lowers the count and takes the deferred set. gesture_timeout_task sleeps until the
 * deadline and rereads it after each wake. requery_deferred schedules each taken reading through
 * schedule_requery.
 */
#include "channel/readings/interaction.hpp"

#include "channel/readings/reading_hold.hpp"
#include "core/timeout.hpp"

#include <set>
#include <utility>

namespace tavrin::channel {
namespace {

// Reads back what the ended gestures deferred, one reading after another.
boost::asio::awaitable<void> requery_deferred(std::shared_ptr<ChannelRuntime> runtime, std::set<ReadingKind> deferred) {
  const auto delay = runtime->timing.send.requery_after_gesture;
  // Every deferred reading gets the same requery_after_gesture delay, so they all come due at
  // about the same moment.
  for (const ReadingKind reading : deferred) co_await schedule_requery(runtime, reading, delay);
}

// Ends the gestures in progress once the time-out has passed since the last
// interaction; ends by itself when they end first.
boost::asio::awaitable<void> gesture_timeout_task(std::shared_ptr<ChannelRuntime> runtime) {
  while (true) {
    std::chrono::steady_clock::time_point deadline;
    bool expired = false;
    std::set<ReadingKind> deferred;
    // A zero count means the drags already ended through set_interacting, which took the deferred
    // set itself, so this task stops without touching it.
    if (runtime->reading_control.gesture_count == 0) co_return;
    deadline = runtime->reading_control.gesture_deadline;
    // The deadline is read again each round because every start and every deferred send moves it
    // later; a wake at the old deadline falls short and sleeps again.
    expired = std::chrono::steady_clock::now() >= deadline;
    if (expired) {
      // Expiry sets the count straight to zero and treats every open drag as ended, not just one.
      runtime->reading_control.gesture_count = 0;
      deferred = std::exchange(runtime->reading_control.deferred, {});
    }
    if (expired) {
      co_await requery_deferred(std::move(runtime), std::move(deferred));
      co_return;
    }
    co_await core::sleep_for(deadline - std::chrono::steady_clock::now());
  }
}

}  // namespace

boost::asio::awaitable<void> set_interacting(std::shared_ptr<ChannelRuntime> runtime, bool active) {
  std::set<ReadingKind> deferred;
  if (active) {
    ++runtime->reading_control.gesture_count;
    runtime->reading_control.gesture_deadline = std::chrono::steady_clock::now() + runtime->timing.send.gesture_timeout;
  } else {
    const auto count = runtime->reading_control.gesture_count;
    // An end without a start leaves the count at 0 rather than wrapping. A count of 2 becomes 1
    // and returns here; a count of 1 or 0 goes on to the read-back.
    if (count > 0) runtime->reading_control.gesture_count = count - 1;
    if (count > 1) co_return;
    deferred = std::exchange(runtime->reading_control.deferred, {});
  }
  if (!active) {
    co_await requery_deferred(std::move(runtime), std::move(deferred));
    co_return;
  }
  // Each start spawns a new time-out task; the task ends once the count is zero.
  auto& group = *runtime->session_tasks;
  auto strand = runtime->strand;
  group.spawn(std::move(strand), "gesture time-out", gesture_timeout_task(runtime));
}

}  // namespace tavrin::channel

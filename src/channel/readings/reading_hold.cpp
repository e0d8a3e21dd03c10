#include "channel/readings/reading_hold.hpp"

#include "channel/readings/reading_query.hpp"
#include "channel/runtime/state_publication.hpp"
#include "core/timeout.hpp"

#include <algorithm>
#include <string>

namespace tavrin::channel {

std::string requery_task_name(ReadingKind reading) {
  return "requery " + std::string(transport::visca_inquiry_name(reading));
}

boost::asio::awaitable<bool> is_reading_unsupported(std::shared_ptr<ChannelRuntime> runtime, ReadingKind reading) {
  const std::string_view name = transport::visca_inquiry_name(reading);
  const auto& unsupported = runtime->state.diagnostics.unsupported;
  co_return std::find(unsupported.begin(), unsupported.end(), name) != unsupported.end();
}

boost::asio::awaitable<void> suppress_reading_for_send(std::shared_ptr<ChannelRuntime> runtime, ReadingKind reading) {
  if (co_await is_reading_unsupported(runtime, reading)) co_return;
  bool deferred = false;
  runtime->reading_control.suppressed.insert(reading);
  if (runtime->reading_control.gesture_count > 0) {
    deferred = true;
    runtime->reading_control.deferred.insert(reading);
    runtime->reading_control.gesture_deadline = std::chrono::steady_clock::now() + runtime->timing.send.gesture_timeout;
  }
  if (!deferred) {
    const auto delay = runtime->timing.send.requery_after_send;
    co_await schedule_requery(std::move(runtime), reading, delay);
    co_return;
  }
  runtime->reading_control.waiting_requeries.erase(reading);
  runtime->session_tasks->abort(requery_task_name(reading));
}

namespace {

// The read-back `id` of the reading: waits while it is the reading's waiting
// read-back and not yet due, then asks the camera, holds the reading for a
// moment and publishes. Ends at once when it is no longer the waiting one.
boost::asio::awaitable<void> delayed_requery_task(std::shared_ptr<ChannelRuntime> runtime, ReadingKind reading,
                                                  std::uint64_t id) {
  auto& waiting = runtime->reading_control.waiting_requeries;
  for (;;) {
    const auto entry = waiting.find(reading);
    if (entry == waiting.end() || entry->second.id != id) co_return;
    const auto now = std::chrono::steady_clock::now();
    if (now >= entry->second.due) {
      waiting.erase(entry);
      break;
    }
    co_await core::sleep_for(entry->second.due - now);
  }
  co_await query_camera_reading(runtime, reading, true);
  co_await hold_reading(runtime, reading, runtime->timing.send.hold_after_requery);
  publish_channel_state(*runtime);
}

}  // namespace

boost::asio::awaitable<void> schedule_requery(std::shared_ptr<ChannelRuntime> runtime, ReadingKind reading,
                                              std::chrono::steady_clock::duration delay) {
  auto& control = runtime->reading_control;
  control.suppressed.insert(reading);
  const auto due = std::chrono::steady_clock::now() + delay;
  auto name = requery_task_name(reading);
  // A read-back of the reading still waiting, due no later than this one,
  // is only moved on to the new time (its task wakes at the old one and waits
  // again): no task is started or aborted, so a burst of sends costs no hop
  // to another thread. Its mark counts only while the task of the reading's
  // name runs, as an aborted or never started read-back leaves its mark.
  const auto waiting = control.waiting_requeries.find(reading);
  if (waiting != control.waiting_requeries.end() && waiting->second.due <= due &&
      runtime->session_tasks->running(name)) {
    waiting->second.due = due;
    co_return;
  }
  const auto id = ++runtime->requeries_started;
  control.waiting_requeries[reading] = WaitingRequery{.due = due, .id = id};
  auto& group = *runtime->session_tasks;
  auto strand = runtime->strand;
  group.spawn(std::move(strand), std::move(name), delayed_requery_task(runtime, reading, id));
}

boost::asio::awaitable<void> hold_reading(std::shared_ptr<ChannelRuntime> runtime, ReadingKind reading,
                                          std::chrono::steady_clock::duration duration) {
  const auto deadline = std::chrono::steady_clock::now() + duration;
  runtime->reading_control.suppressed.erase(reading);
  runtime->reading_control.holds[reading] = deadline;
  co_return;
}

}  // namespace tavrin::channel

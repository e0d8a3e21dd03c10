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
  runtime->session_tasks->abort(requery_task_name(reading));
}

boost::asio::awaitable<void> schedule_requery(std::shared_ptr<ChannelRuntime> runtime, ReadingKind reading,
                                              std::chrono::steady_clock::duration delay) {
  runtime->reading_control.suppressed.insert(reading);
  auto& group = *runtime->session_tasks;
  auto strand = runtime->strand;
  group.spawn(std::move(strand), requery_task_name(reading), delayed_requery_task(runtime, reading, delay));
  co_return;
}

boost::asio::awaitable<void> delayed_requery_task(std::shared_ptr<ChannelRuntime> runtime, ReadingKind reading,
                                                  std::chrono::steady_clock::duration delay) {
  co_await core::sleep_for(delay);
  co_await query_camera_reading(runtime, reading, true);
  co_await hold_reading(runtime, reading, runtime->timing.send.hold_after_requery);
  publish_channel_state(*runtime);
}

boost::asio::awaitable<void> hold_reading(std::shared_ptr<ChannelRuntime> runtime, ReadingKind reading,
                                          std::chrono::steady_clock::duration duration) {
  const auto deadline = std::chrono::steady_clock::now() + duration;
  runtime->reading_control.suppressed.erase(reading);
  runtime->reading_control.holds[reading] = deadline;
  co_return;
}

}  // namespace tavrin::channel

/*
 * Spawns the record-status task into the channel's session group, on its strand and under its
 * fixed name, then waits for the handle that spawn returns to end.
 */
#include "channel/record_status_start.hpp"

#include "camera/record_status_task.hpp"

#include <utility>

namespace tavrin::channel {

boost::asio::awaitable<void> start_record_status_task(std::shared_ptr<ChannelRuntime> runtime, std::string host) {
  auto& group = *runtime->session_tasks;
  auto strand = runtime->strand;
  const core::TaskHandle replaced = group.spawn(std::move(strand), std::string(kRecordStatusTaskName),
                                                camera::run_record_status_task(std::move(host), runtime));
  co_await replaced.ended();
}

}  // namespace tavrin::channel

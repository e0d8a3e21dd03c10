#include "channel/record_status_start.hpp"

#include "camera/record_status_task.hpp"

#include <boost/asio/this_coro.hpp>

#include <utility>

namespace tavrin::channel {

boost::asio::awaitable<void> start_record_status_task(std::shared_ptr<ChannelRuntime> runtime, std::string host) {
  auto executor = co_await boost::asio::this_coro::executor;
  core::TaskHandle replaced;
  {
    // Started with the slot held, so that a disconnect taking the slot
    // meanwhile aborts this task rather than miss it.
    auto slot = co_await runtime->record_status_task.lock();
    auto task = core::TaskHandle::spawn(executor, camera::run_record_status_task(std::move(host), runtime));
    replaced = std::exchange(*slot, std::move(task));
  }
  replaced.abort();
  co_await replaced.ended();
}

}  // namespace tavrin::channel

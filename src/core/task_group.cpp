#include "core/task_group.hpp"

#include "core/poll_until.hpp"

#include <algorithm>

namespace tavrin::core {

void TaskGroup::spawn(boost::asio::any_io_executor executor, boost::asio::awaitable<void> task) {
  std::lock_guard lock(mutex_);
  std::erase_if(tasks_, [](const TaskHandle& handle) { return handle.finished(); });
  auto handle = TaskHandle::spawn(std::move(executor), std::move(task));
  if (closed_) handle.abort();
  tasks_.push_back(std::move(handle));
}

bool TaskGroup::close(std::chrono::steady_clock::duration limit) {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    for (auto& task : tasks_) task.abort();
  }
  return poll_until(std::chrono::steady_clock::now() + limit, [this] { return running() == 0; });
}

bool TaskGroup::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

std::size_t TaskGroup::running() const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(
      std::count_if(tasks_.begin(), tasks_.end(), [](const TaskHandle& handle) { return !handle.finished(); }));
}

}  // namespace tavrin::core

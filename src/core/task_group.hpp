// The tasks that belong to the application as a whole rather than to one
// owner that may replace them: command bodies, the launch-show opener, the
// auto-connect pass. The exit handling closes the group before the runtime
// stops, so none of them outlives it.
#pragma once
#include "core/task_handle.hpp"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <mutex>
#include <vector>

namespace tavrin::core {

class TaskGroup {
 public:
  TaskGroup() = default;
  ~TaskGroup() { close(std::chrono::seconds(0)); }
  TaskGroup(const TaskGroup&) = delete;
  TaskGroup& operator=(const TaskGroup&) = delete;

  // Starts `task` as a member of the group. Thread-safe. Once the group is
  // closed the task is aborted as soon as it starts.
  void spawn(boost::asio::any_io_executor executor, boost::asio::awaitable<void> task);

  // Aborts every member and refuses later ones, then waits up to `limit` for
  // the members to unwind. Returns true when every member has ended. Called
  // from a thread that is not one of the runtime's.
  bool close(std::chrono::steady_clock::duration limit);

  // True once close() has been called.
  bool closed() const;

  // Members that have not ended yet.
  std::size_t running() const;

 private:
  mutable std::mutex mutex_;
  std::vector<TaskHandle> tasks_;
  bool closed_ = false;
};

}  // namespace tavrin::core

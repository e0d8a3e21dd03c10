// A group of tasks that end together: the application's (command bodies, the
// launch-show opener, the auto-connect pass) and each channel's. A group may
// have child groups, which its closing closes too. The exit handling closes
// the application's group before the runtime stops, so none of its tasks, nor
// those of its children, outlives it.
#pragma once
#include "core/task_handle.hpp"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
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

  // Starts `task` as the member called `name`, aborting the member of that
  // name started before; returns the earlier member's handle, so that the
  // caller can wait for its end.
  TaskHandle spawn(boost::asio::any_io_executor executor, std::string name, boost::asio::awaitable<void> task);

  // Aborts the member called `name` if there is one, and returns its handle.
  TaskHandle abort(std::string_view name);

  // Aborts every member (not those of the children), also those started
  // while it waits, and waits for them to end. The group stays open: members
  // started once it has returned run on.
  boost::asio::awaitable<void> end_members();

  // Makes `child` a child of the group: closing the group closes the child,
  // and the child's members count in running(). A child of a closed group is
  // closed at once. The group does not keep the child alive.
  void adopt(const std::shared_ptr<TaskGroup>& child);

  // Aborts every member and every child's, and refuses later ones, then waits
  // up to `limit` for the members to unwind. Returns true when every member
  // has ended. Called from a thread that is not one of the runtime's.
  bool close(std::chrono::steady_clock::duration limit);

  // True once close() has been called, on the group or on a parent.
  bool closed() const;

  // Members, of the group and of its children, that have not ended yet.
  std::size_t running() const;
  // Whether the member called `name` has not ended yet.
  bool running(std::string_view name) const;

 private:
  void close_now();
  std::vector<std::shared_ptr<TaskGroup>> children() const;

  mutable std::mutex mutex_;
  std::vector<TaskHandle> tasks_;
  std::map<std::string, TaskHandle, std::less<>> named_;
  std::vector<std::weak_ptr<TaskGroup>> children_;
  bool closed_ = false;
};

}  // namespace tavrin::core

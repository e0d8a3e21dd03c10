/*
 * Tracks unnamed members in a vector and named ones in a map, both under one mutex, plus weak
 * references to child groups. Spawning prunes finished handles, and a closed group aborts each new
 * member as it starts. Closing sets the flag, aborts every member and then recurses into the live
 * children outside the lock. close then polls running(), which sums the unfinished members here
 * and in each child. end_members drains and awaits the members in rounds without closing the
 * group.
 */
#include "core/task_group.hpp"

#include "core/poll_until.hpp"

#include <algorithm>

namespace tavrin::core {

void TaskGroup::spawn(boost::asio::any_io_executor executor, boost::asio::awaitable<void> task) {
  std::lock_guard lock(mutex_);
  // Pruning finished handles on every spawn keeps the vector from growing with tasks that have
  // already ended.
  std::erase_if(tasks_, [](const TaskHandle& handle) { return handle.finished(); });
  auto handle = TaskHandle::spawn(std::move(executor), std::move(task));
  if (closed_) handle.abort();
  tasks_.push_back(std::move(handle));
}

TaskHandle TaskGroup::spawn(boost::asio::any_io_executor executor, std::string name,
                            boost::asio::awaitable<void> task) {
  TaskHandle replaced;
  {
    // Started with the mutex held, so that the new member is in its place
    // before anyone can look for it.
    std::lock_guard lock(mutex_);
    std::erase_if(named_, [](const auto& entry) { return entry.second.finished(); });
    auto handle = TaskHandle::spawn(std::move(executor), std::move(task));
    if (closed_) handle.abort();
    // std::exchange leaves the new handle under the name and gives back whatever handle was stored
    // there before, a default one when the name is new.
    replaced = std::exchange(named_[std::move(name)], std::move(handle));
  }
  replaced.abort();
  return replaced;
}

TaskHandle TaskGroup::abort(std::string_view name) {
  TaskHandle taken;
  {
    std::lock_guard lock(mutex_);
    const auto entry = named_.find(name);
    // An unknown name aborts nothing and returns a default-constructed handle.
    if (entry == named_.end()) return taken;
    taken = std::move(entry->second);
    named_.erase(entry);
  }
  taken.abort();
  return taken;
}

boost::asio::awaitable<void> TaskGroup::end_members() {
  // A member may start another while it ends, or work elsewhere may start one
  // meanwhile: those are taken in the next round, until none is left.
  for (;;) {
    std::vector<TaskHandle> ending;
    {
      std::lock_guard lock(mutex_);
      // Members are moved out under the lock and awaited outside it, so spawns made during the
      // wait can still take the mutex.
      ending = std::exchange(tasks_, {});
      for (auto& [name, task] : named_) ending.push_back(std::move(task));
      named_.clear();
    }
    if (ending.empty()) co_return;
    for (auto& task : ending) task.abort();
    // Every member is aborted before any is awaited, so they unwind together rather than one after
    // another.
    for (const auto& task : ending) co_await task.ended();
  }
}

void TaskGroup::adopt(const std::shared_ptr<TaskGroup>& child) {
  bool closed = false;
  {
    std::lock_guard lock(mutex_);
    std::erase_if(children_, [](const auto& entry) { return entry.expired(); });
    children_.push_back(child);
    closed = closed_;
  }
  // The child is closed after this group's lock is released, because close_now on the child also
  // walks that child's own children.
  if (closed) child->close_now();
}

void TaskGroup::close_now() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    for (auto& task : tasks_) task.abort();
    for (auto& [name, task] : named_) task.abort();
  }
  // Each child with this group's mutex let go: a child locks only its own.
  for (const auto& child : children()) child->close_now();
}

bool TaskGroup::close(std::chrono::steady_clock::duration limit) {
  close_now();
  // The deadline is now plus limit, so a zero limit, as in the destructor, checks running() once
  // and returns.
  return poll_until(std::chrono::steady_clock::now() + limit, [this] { return running() == 0; });
}

bool TaskGroup::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

std::vector<std::shared_ptr<TaskGroup>> TaskGroup::children() const {
  std::vector<std::shared_ptr<TaskGroup>> alive;
  std::lock_guard lock(mutex_);
  for (const auto& entry : children_)
    if (auto child = entry.lock()) alive.push_back(std::move(child));
  return alive;
}

std::size_t TaskGroup::running() const {
  std::size_t count = 0;
  {
    std::lock_guard lock(mutex_);
    const auto unfinished = [](const TaskHandle& handle) { return !handle.finished(); };
    count += static_cast<std::size_t>(std::count_if(tasks_.begin(), tasks_.end(), unfinished));
    for (const auto& [name, task] : named_) count += unfinished(task) ? 1 : 0;
  }
  // The lock is released before this loop because children() takes the same non-recursive mutex.
  for (const auto& child : children()) count += child->running();
  return count;
}

bool TaskGroup::running(std::string_view name) const {
  std::lock_guard lock(mutex_);
  const auto entry = named_.find(name);
  return entry != named_.end() && !entry->second.finished();
}

}  // namespace tavrin::core

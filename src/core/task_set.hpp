// A set of tasks whose results are taken in completion order.
#pragma once
#include "core/task_handle.hpp"
#include "core/wait_queue.hpp"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace tavrin::core {

// Each spawned task runs as its own task (see TaskHandle). next() returns the
// results in the order the tasks finished, and nullopt once no task is left
// running and every result has been taken. A task that ends by an exception
// (including its abort) gives no result. Destroying the set aborts its tasks.
//
// spawn(), next() and abort_all() are for the owning coroutine; next()'s wait
// honours cancellation and takes nothing when cancelled.
template <typename T>
class TaskSet {
  struct Core : detail::WaitQueue {
    Core() : WaitQueue(/*fifo=*/false) {}
    // Under the queue's mutex.
    std::deque<T> results;
    std::size_t running = 0;
    bool ready() const { return !results.empty() || running == 0; }
  };

 public:
  explicit TaskSet(boost::asio::any_io_executor executor)
      : executor_(std::move(executor)), core_(std::make_shared<Core>()) {}
  ~TaskSet() { abort_all(); }
  TaskSet(const TaskSet&) = delete;
  TaskSet& operator=(const TaskSet&) = delete;

  void spawn(boost::asio::awaitable<T> task) {
    core_->with_lock([this] { ++core_->running; });
    std::erase_if(tasks_, [](const TaskHandle& handle) { return handle.finished(); });
    tasks_.push_back(TaskHandle::spawn(executor_, run(core_, std::move(task))));
  }

  // Starts `function()`, keeping the function object alive while it runs.
  template <typename F>
    requires std::is_invocable_r_v<boost::asio::awaitable<T>, F&>
  void spawn(F function) {
    spawn(call(std::move(function)));
  }

  boost::asio::awaitable<std::optional<T>> next() {
    auto core = core_;
    for (;;) {
      if (auto result = take(*core)) co_return std::move(*result);
      auto waiting = core->wait([c = core.get()] { return c->ready(); });
      co_await std::move(waiting);
    }
  }

  // Aborts every task still running; results already delivered stay.
  void abort_all() {
    for (auto& task : tasks_) task.abort();
    tasks_.clear();
  }

  // Tasks running plus results not yet taken.
  std::size_t size() const {
    return core_->with_lock([this] { return core_->running + core_->results.size(); });
  }
  bool empty() const { return size() == 0; }

 private:
  static boost::asio::awaitable<void> run(std::shared_ptr<Core> core, boost::asio::awaitable<T> task) {
    // Counts the task out however it ends, also when its frame is destroyed.
    struct Finish {
      std::shared_ptr<Core> core;
      ~Finish() {
        core->update([this] { --core->running; });
      }
    } finish{core};
    T result = co_await std::move(task);
    core->with_lock([&] { core->results.push_back(std::move(result)); });
  }

  template <typename F>
  static boost::asio::awaitable<T> call(F function) {
    co_return co_await function();
  }

  // Outer nullopt: nothing to report yet. Inner nullopt: the set is empty.
  static std::optional<std::optional<T>> take(Core& core) {
    return core.with_lock([&]() -> std::optional<std::optional<T>> {
      if (!core.results.empty()) {
        std::optional<T> result(std::move(core.results.front()));
        core.results.pop_front();
        return result;
      }
      if (core.running == 0) return std::optional<T>();
      return std::nullopt;
    });
  }

  boost::asio::any_io_executor executor_;
  std::shared_ptr<Core> core_;
  std::vector<TaskHandle> tasks_;
};

}  // namespace tavrin::core

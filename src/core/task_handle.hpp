// Ownership of one task started on the runtime.
#pragma once
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include <memory>
#include <type_traits>

namespace tavrin::core {

// A handle to a coroutine started with co_spawn. The task runs on a strand of
// the given executor, so its own steps never run concurrently.
//
// abort() delivers terminal cancellation: the task stops at its next wait
// (the wait ends with operation_aborted, and any later co_await throws), its
// frames unwind and the sockets they own close. Aborting twice, aborting a
// finished task or aborting an empty handle does nothing. Dropping a handle
// detaches the task: it runs on.
//
// A task that ends by an exception other than cancellation has failed in a
// way the code did not plan for; the text goes to the log and the exception
// stops there. An aborted task whose operations awaited together (`&&`) end
// cancelled as a group has not failed either.
class TaskHandle {
 public:
  TaskHandle() = default;
  TaskHandle(TaskHandle&&) noexcept = default;
  TaskHandle& operator=(TaskHandle&&) noexcept = default;
  TaskHandle(const TaskHandle&) = delete;
  TaskHandle& operator=(const TaskHandle&) = delete;

  static TaskHandle spawn(boost::asio::any_io_executor executor, boost::asio::awaitable<void> task);
  // Starts `task` on `strand` itself, which must run its work one piece at a
  // time, rather than on a strand of its own: started from work running on
  // that strand, the task runs at once, up to its first wait.
  static TaskHandle spawn_on_strand(boost::asio::any_io_executor strand, boost::asio::awaitable<void> task);
  // Starts `function()`, keeping the function object (a lambda and its
  // captures) alive for as long as the task runs.
  template <typename F>
    requires std::is_invocable_r_v<boost::asio::awaitable<void>, F&>
  static TaskHandle spawn(boost::asio::any_io_executor executor, F function) {
    return spawn(std::move(executor), call(std::move(function)));
  }

  // Thread-safe; returns at once, the task stops asynchronously.
  void abort();
  // True once the task has ended (or when the handle is empty).
  bool finished() const;
  // Waits until the task has ended, at once when it has or the handle is
  // empty. The wait itself can be cancelled like any other.
  boost::asio::awaitable<void> ended() const;

 private:
  struct State;
  template <typename F>
  static boost::asio::awaitable<void> call(F function) {
    co_await function();
  }
  explicit TaskHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

}  // namespace tavrin::core

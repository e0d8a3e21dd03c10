// Starting and aborting tasks.
#include "core/task_handle.hpp"

#include "core/app_log.hpp"
#include "core/wait_queue.hpp"

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/multiple_exceptions.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/system/system_error.hpp>

#include <atomic>
#include <exception>

namespace tavrin::core {

namespace asio = boost::asio;

struct TaskHandle::State {
  explicit State(asio::any_io_executor s) : strand(std::move(s)) {}
  asio::any_io_executor strand;  // runs the task's steps one at a time
  // Emitted and read only on the strand.
  asio::cancellation_signal signal;
  bool aborted = false;
  bool ended = false;
  std::atomic<bool> finished{false};
  // Callers of ended(), let go when the task ends.
  std::shared_ptr<detail::WaitQueue> end_waiters = std::make_shared<detail::WaitQueue>(/*fifo=*/false);
};

namespace {

bool is_cancellation(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const boost::system::system_error& e) {
    return e.code() == asio::error::operation_aborted;
  } catch (...) {
    return false;
  }
}

// The first failure of a group of operations awaited together (`&&`), which
// may be a group itself; asio keeps no other.
std::exception_ptr first_of_group(std::exception_ptr failure) {
  for (;;) {
    try {
      std::rethrow_exception(failure);
    } catch (const asio::multiple_exceptions& group) {
      failure = group.first_exception();
    } catch (...) {
      return failure;
    }
  }
}

// A lone cancellation is how an aborted task ends, and so is a group of them
// in a task that was aborted. A group that failed on its own goes to the log
// whatever its first member was: the member that failed for real may be
// another, which asio does not keep.
void report_failure(const std::exception_ptr& failure, bool aborted) {
  if (!failure || is_cancellation(aborted ? first_of_group(failure) : failure)) return;
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    log_error(std::string("task failed: ") + e.what());
  } catch (...) {
    log_error("task failed with an unknown exception");
  }
}

}  // namespace

TaskHandle TaskHandle::spawn(asio::any_io_executor executor, asio::awaitable<void> task) {
  return spawn_on_strand(asio::make_strand(std::move(executor)), std::move(task));
}

TaskHandle TaskHandle::spawn_on_strand(asio::any_io_executor strand, asio::awaitable<void> task) {
  auto state = std::make_shared<State>(std::move(strand));
  asio::co_spawn(state->strand, std::move(task),
                 asio::bind_cancellation_slot(state->signal.slot(), [state](std::exception_ptr failure) {
                   // Nothing the log does may keep the task from counting as ended.
                   try {
                     report_failure(failure, state->aborted);
                   } catch (...) {
                   }
                   state->ended = true;
                   state->end_waiters->update([&state] { state->finished = true; });
                 }));
  return TaskHandle(std::move(state));
}

void TaskHandle::abort() {
  if (!state_) return;
  asio::post(state_->strand, [state = state_] {
    if (state->ended) return;
    state->aborted = true;
    state->signal.emit(asio::cancellation_type::terminal);
  });
}

bool TaskHandle::finished() const { return !state_ || state_->finished; }

asio::awaitable<void> TaskHandle::ended() const {
  if (!state_) co_return;
  auto state = state_;
  auto waiting = state->end_waiters->wait([raw = state.get()] { return raw->finished.load(); });
  co_await std::move(waiting);
}

}  // namespace tavrin::core

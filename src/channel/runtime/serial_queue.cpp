#include "channel/runtime/serial_queue.hpp"

#include "core/task_handle.hpp"

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>

namespace tavrin::channel {

struct SerialQueue::Job {
  explicit Job(boost::asio::awaitable<void> b) : body(std::move(b)) {}
  boost::asio::awaitable<void> body;  // taken by the queue's task when it starts the job
  // Set when the job starts, under the queue's mutex: where `cancel` is emitted.
  std::optional<boost::asio::any_io_executor> runs_on;
  boost::asio::cancellation_signal cancel;
  core::WakeSignal started;
  core::WakeSignal done;
  std::exception_ptr failure;
};

// What the queue's task shares with the queue and its callers; the mutex is
// held only to take or put a job. The task holds it, not the queue: a queue
// may go while its task finishes a job.
struct SerialQueue::Shared {
  std::mutex mutex;
  std::deque<std::shared_ptr<Job>> jobs;
  bool draining = false;  // the queue's task runs
};

namespace {

// The job of a turn: it ends when the turn lets go.
boost::asio::awaitable<void> wait_for(std::shared_ptr<core::WakeSignal> gate) { co_await gate->wait(); }

}  // namespace

// A job its caller no longer waits for is taken out of the queue, or
// cancelled when it has started, as if the caller had run it itself.
struct SerialQueue::Abandon {
  std::shared_ptr<Shared> shared;
  std::shared_ptr<Job> job;
  bool waited = false;  // set once the caller's wait has ended
  ~Abandon() {
    if (waited) return;
    std::lock_guard lock(shared->mutex);
    std::erase(shared->jobs, job);
    if (job->runs_on)
      boost::asio::post(*job->runs_on, [job = job] { job->cancel.emit(boost::asio::cancellation_type::terminal); });
  }
};

SerialQueue::SerialQueue(boost::asio::any_io_executor strand)
    : executor_(std::move(strand)), shared_(std::make_shared<Shared>()) {}

SerialQueue::Turn& SerialQueue::Turn::operator=(Turn&& other) noexcept {
  if (this != &other) {
    release();
    gate_ = std::move(other.gate_);
  }
  return *this;
}

void SerialQueue::Turn::release() {
  if (gate_) std::exchange(gate_, nullptr)->notify();
}

std::shared_ptr<SerialQueue::Job> SerialQueue::enqueue(boost::asio::awaitable<void> body) {
  auto job = std::make_shared<Job>(std::move(body));
  bool idle = false;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->jobs.push_back(job);
    idle = !std::exchange(shared_->draining, true);
  }
  // Started with the mutex let go: the task may run at once on this thread.
  if (idle) core::TaskHandle::spawn_on_strand(executor_, drain(shared_));
  return job;
}

boost::asio::awaitable<void> SerialQueue::run(boost::asio::awaitable<void> body) {
  auto job = enqueue(std::move(body));
  {
    Abandon abandon{shared_, job};
    co_await job->done.wait();
    abandon.waited = true;
  }
  if (job->failure) std::rethrow_exception(job->failure);
}

boost::asio::awaitable<SerialQueue::Turn> SerialQueue::lock() {
  auto gate = std::make_shared<core::WakeSignal>();
  auto job = enqueue(wait_for(gate));
  Turn turn(gate);
  {
    Abandon abandon{shared_, job};
    co_await job->started.wait();
    abandon.waited = true;
  }
  co_return turn;
}

boost::asio::awaitable<void> SerialQueue::drain(std::shared_ptr<Shared> shared) {
  const auto executor = co_await boost::asio::this_coro::executor;
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::lock_guard lock(shared->mutex);
      if (shared->jobs.empty()) {
        shared->draining = false;
        co_return;
      }
      job = std::move(shared->jobs.front());
      shared->jobs.pop_front();
      job->runs_on = executor;
    }
    job->started.notify();
    try {
      // Its own coroutine, so that its caller can cancel it alone.
      auto until_cancelled = boost::asio::bind_cancellation_slot(job->cancel.slot(), boost::asio::use_awaitable);
      auto running = boost::asio::co_spawn(executor, std::move(job->body), until_cancelled);
      co_await std::move(running);
    } catch (...) {
      job->failure = std::current_exception();
    }
    job->done.notify();
  }
}

}  // namespace tavrin::channel

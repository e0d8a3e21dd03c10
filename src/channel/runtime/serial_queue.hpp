// Work of one channel that must run one piece at a time (its command sends,
// its connects and disconnects), run by one task of the queue's own rather
// than under a lock held across the wait.
#pragma once
#include "core/wake_signal.hpp"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include <memory>

namespace tavrin::channel {

class SerialQueue {
  struct Shared;
  struct Job;
  struct Abandon;

 public:
  // Keeps the queue still: jobs queued after it wait until it is let go.
  class Turn {
   public:
    Turn() = default;
    Turn(Turn&&) noexcept = default;
    Turn& operator=(Turn&&) noexcept;
    ~Turn() { release(); }
    void release();

   private:
    friend class SerialQueue;
    explicit Turn(std::shared_ptr<core::WakeSignal> gate) : gate_(std::move(gate)) {}
    std::shared_ptr<core::WakeSignal> gate_;
  };

  // The queue's task, and every job, runs on `strand` (the channel's), which
  // runs its work one piece at a time. Queued from that strand while the
  // queue is idle, a job starts at once, before the caller's first wait.
  explicit SerialQueue(boost::asio::any_io_executor strand);
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  // Runs `job` once every job queued before it has ended, and returns when it
  // has ended, passing on what it threw. A caller cancelled while its job
  // waits takes the job out of the queue; one cancelled while its job runs
  // cancels the job, as if it ran the job itself. The job is queued before
  // the call first suspends, so jobs queued from one strand keep its order.
  boost::asio::awaitable<void> run(boost::asio::awaitable<void> job);

  // Returns once every job queued before has ended, with a turn that keeps
  // later jobs waiting until it is released.
  boost::asio::awaitable<Turn> lock();

 private:
  std::shared_ptr<Job> enqueue(boost::asio::awaitable<void> body);
  static boost::asio::awaitable<void> drain(std::shared_ptr<Shared> shared);
  boost::asio::any_io_executor executor_;
  std::shared_ptr<Shared> shared_;
};

}  // namespace tavrin::channel

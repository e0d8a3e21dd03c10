// The waiting machinery shared by the async primitives (locks, semaphore,
// queue, broadcast, task set). Not for direct use outside src/core.
#pragma once
#include <boost/asio/awaitable.hpp>

#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <type_traits>

namespace tavrin::core::detail {

// The shared state of one primitive: a std::mutex held only briefly (never
// across co_await) and the coroutines suspended on it.
//
// A waiter carries a test, `try_grant`, that runs under the mutex: it returns
// true when the waiter may go on, taking whatever the primitive hands out (a
// lock, a permit) or merely observing that something is there to read.
//
// In FIFO mode a newcomer waits whenever others wait, and waiters are let go
// strictly from the front: a waiter whose test fails holds back everyone
// behind it. Otherwise every waiter whose test passes is let go.
//
// A wait honours asio's per-operation cancellation: a cancelled waiter leaves
// the queue without taking anything and its coroutine gets operation_aborted.
class WaitQueue : public std::enable_shared_from_this<WaitQueue> {
 public:
  explicit WaitQueue(bool fifo) : fifo_(fifo) {}
  virtual ~WaitQueue();
  WaitQueue(const WaitQueue&) = delete;
  WaitQueue& operator=(const WaitQueue&) = delete;

  // Suspends until `try_grant` passes in turn. Throws
  // boost::system::system_error (operation_aborted) when cancelled or aborted.
  // Keep the result in a named variable and co_await that: GCC 12 destroys
  // some temporaries of a co_await expression twice (a lambda's captured
  // shared_ptr loses a count it never had).
  boost::asio::awaitable<void> wait(std::function<bool()> try_grant);

  // Runs `try_grant` at once, as a newcomer would; true when it passed.
  template <typename F>
  bool grant_now(F&& try_grant) {
    std::lock_guard lock(mutex_);
    return (!fifo_ || waiters_.empty()) && try_grant();
  }

  // Changes the primitive's state under the mutex, then lets go the waiters
  // whose turn it now is.
  template <typename F>
  auto update(F&& change) {
    std::lock_guard lock(mutex_);
    if constexpr (std::is_void_v<decltype(change())>) {
      change();
      release_ready();
    } else {
      auto result = change();
      release_ready();
      return result;
    }
  }

  // Reads or changes the primitive's state under the mutex, without letting
  // any waiter go (for changes that only take something away).
  template <typename F>
  auto with_lock(F&& read) {
    std::lock_guard lock(mutex_);
    return read();
  }

  // Ends every wait with operation_aborted (the primitive is going away).
  void abort_waiters();

 private:
  struct Waiter;
  struct CancelWait;
  void cancel(const std::shared_ptr<Waiter>& waiter);
  void release_ready();  // under mutex_

  const bool fifo_;
  std::mutex mutex_;
  std::list<std::shared_ptr<Waiter>> waiters_;
};

}  // namespace tavrin::core::detail

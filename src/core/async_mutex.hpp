// An asynchronous mutual-exclusion lock for coroutines.
#pragma once
#include "core/async_semaphore.hpp"

#include <boost/asio/awaitable.hpp>

#include <optional>
#include <utility>

namespace tavrin::core {

// A lock that coroutines wait for without blocking a thread: a semaphore of
// one permit. Waiters are served in arrival order (FIFO). A waiter whose wait
// is cancelled (with_timeout, TaskHandle::abort) leaves the queue without
// taking the lock; its lock() throws operation_aborted. Destroying the mutex
// ends pending waits the same way. Any thread may lock and unlock.
class AsyncMutex {
 public:
  // Holds the lock until destroyed, moved from or release()d. A
  // default-constructed guard holds nothing.
  using Guard = AsyncSemaphore::Permit;

  AsyncMutex() : permit_(1) {}

  boost::asio::awaitable<Guard> lock() { return permit_.acquire(); }
  // Takes the lock only when it is free and nobody waits for it.
  std::optional<Guard> try_lock() { return permit_.try_acquire(); }

 private:
  AsyncSemaphore permit_;
};

// A value that is only reached under its own AsyncMutex.
template <typename T>
class Locked {
 public:
  class Guard {
   public:
    Guard() = default;
    T& operator*() const { return *value_; }
    T* operator->() const { return value_; }
    explicit operator bool() const { return static_cast<bool>(lock_); }

   private:
    friend class Locked;
    Guard(AsyncMutex::Guard lock, T* value) : lock_(std::move(lock)), value_(value) {}
    AsyncMutex::Guard lock_;
    T* value_ = nullptr;
  };

  template <typename... Args>
  explicit Locked(Args&&... args) : value_(std::forward<Args>(args)...) {}

  boost::asio::awaitable<Guard> lock() {
    auto held = co_await mutex_.lock();
    co_return Guard(std::move(held), &value_);
  }
  std::optional<Guard> try_lock() {
    auto held = mutex_.try_lock();
    if (!held) return std::nullopt;
    return Guard(std::move(*held), &value_);
  }

 private:
  AsyncMutex mutex_;
  T value_;
};

}  // namespace tavrin::core

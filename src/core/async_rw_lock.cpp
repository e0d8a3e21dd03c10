// The asynchronous readers-writer lock.
#include "core/async_rw_lock.hpp"

#include "core/wait_queue.hpp"

#include <cstddef>

namespace tavrin::core {

struct AsyncRwLock::Core : detail::WaitQueue {
  Core() : WaitQueue(/*fifo=*/true) {}
  // Under the queue's mutex.
  std::size_t readers = 0;
  bool writer = false;

  // A writer shuts everyone out, and a writer needs no readers. With two readers, take(true) fails
  // and take(false) makes three.
  bool take(bool exclusive) {
    if (writer || (exclusive && readers > 0)) return false;
    if (exclusive)
      writer = true;
    else
      ++readers;
    return true;
  }
};

AsyncRwLock::AsyncRwLock() : core_(std::make_shared<Core>()) {}

// Pending waits end; guards still share the Core, so they can give back after the lock is gone.
AsyncRwLock::~AsyncRwLock() { core_->abort_waiters(); }

template <bool Exclusive>
boost::asio::awaitable<AsyncRwLock::BasicGuard<Exclusive>> AsyncRwLock::acquire(std::shared_ptr<Core> core) {
  // The immediate grant is tried first; only when it fails does the coroutine queue. The queued
  // test uses a raw pointer, as the coroutine frame keeps core alive across the wait.
  if (!core->grant_now([&] { return core->take(Exclusive); })) {
    auto waiting = core->wait([c = core.get()] { return c->take(Exclusive); });
    co_await std::move(waiting);
  }
  co_return BasicGuard<Exclusive>(std::move(core));
}

template <bool Exclusive>
std::optional<AsyncRwLock::BasicGuard<Exclusive>> AsyncRwLock::try_acquire() {
  if (!core_->grant_now([this] { return core_->take(Exclusive); })) return std::nullopt;
  return BasicGuard<Exclusive>(core_);
}

boost::asio::awaitable<AsyncRwLock::ReadGuard> AsyncRwLock::lock_shared() { return acquire<false>(core_); }
boost::asio::awaitable<AsyncRwLock::WriteGuard> AsyncRwLock::lock() { return acquire<true>(core_); }
std::optional<AsyncRwLock::ReadGuard> AsyncRwLock::try_lock_shared() { return try_acquire<false>(); }
std::optional<AsyncRwLock::WriteGuard> AsyncRwLock::try_lock() { return try_acquire<true>(); }

void AsyncRwLock::give_back(std::shared_ptr<Core> core, bool exclusive) {
  // The count is changed through the queue's update, under the mutex that also guards take.
  core->update([&] {
    if (exclusive)
      core->writer = false;
    else
      --core->readers;
  });
}

}  // namespace tavrin::core

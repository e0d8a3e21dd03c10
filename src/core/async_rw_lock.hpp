// An asynchronous readers-writer lock for coroutines.
#pragma once
#include <boost/asio/awaitable.hpp>

#include <memory>
#include <optional>
#include <utility>

namespace tavrin::core {

// Readers share the lock, a writer holds it alone. Waiters are served in
// arrival order: a waiting writer holds back readers that come after it, and
// consecutive waiting readers are let in together. A waiter whose wait is
// cancelled leaves the queue without taking the lock (operation_aborted);
// destroying the lock ends pending waits the same way. Any thread may lock
// and unlock.
class AsyncRwLock {
  struct Core;

  // Releases its hold on destruction or release(); empty when default-made.
  template <bool Exclusive>
  class BasicGuard {
   public:
    BasicGuard() = default;
    BasicGuard(BasicGuard&&) noexcept = default;
    BasicGuard& operator=(BasicGuard&& other) noexcept {
      if (this != &other) {
        release();
        core_ = std::move(other.core_);
      }
      return *this;
    }
    ~BasicGuard() { release(); }
    void release() {
      if (core_) give_back(std::exchange(core_, nullptr), Exclusive);
    }
    explicit operator bool() const { return core_ != nullptr; }

   private:
    friend class AsyncRwLock;
    explicit BasicGuard(std::shared_ptr<Core> core) : core_(std::move(core)) {}
    std::shared_ptr<Core> core_;
  };

 public:
  using ReadGuard = BasicGuard<false>;
  using WriteGuard = BasicGuard<true>;

  AsyncRwLock();
  ~AsyncRwLock();
  AsyncRwLock(const AsyncRwLock&) = delete;
  AsyncRwLock& operator=(const AsyncRwLock&) = delete;

  boost::asio::awaitable<ReadGuard> lock_shared();
  boost::asio::awaitable<WriteGuard> lock();
  // These take the lock only when they could without waiting and nobody waits.
  std::optional<ReadGuard> try_lock_shared();
  std::optional<WriteGuard> try_lock();

 private:
  template <bool Exclusive>
  static boost::asio::awaitable<BasicGuard<Exclusive>> acquire(std::shared_ptr<Core> core);
  template <bool Exclusive>
  std::optional<BasicGuard<Exclusive>> try_acquire();
  static void give_back(std::shared_ptr<Core> core, bool exclusive);
  std::shared_ptr<Core> core_;
};

// A value that is only reached under its own AsyncRwLock: readers get const
// access, the writer mutable access.
template <typename T>
class RwLocked {
  template <typename Lock, typename Ref>
  class BasicGuard {
   public:
    BasicGuard() = default;
    Ref& operator*() const { return *value_; }
    Ref* operator->() const { return value_; }
    explicit operator bool() const { return static_cast<bool>(lock_); }

   private:
    friend class RwLocked;
    BasicGuard(Lock lock, Ref* value) : lock_(std::move(lock)), value_(value) {}
    Lock lock_;
    Ref* value_ = nullptr;
  };

 public:
  using ReadGuard = BasicGuard<AsyncRwLock::ReadGuard, const T>;
  using WriteGuard = BasicGuard<AsyncRwLock::WriteGuard, T>;

  template <typename... Args>
  explicit RwLocked(Args&&... args) : value_(std::forward<Args>(args)...) {}

  boost::asio::awaitable<ReadGuard> lock_shared() {
    auto held = co_await lock_.lock_shared();
    co_return ReadGuard(std::move(held), &value_);
  }
  boost::asio::awaitable<WriteGuard> lock() {
    auto held = co_await lock_.lock();
    co_return WriteGuard(std::move(held), &value_);
  }
  std::optional<ReadGuard> try_lock_shared() {
    auto held = lock_.try_lock_shared();
    if (!held) return std::nullopt;
    return ReadGuard(std::move(*held), &value_);
  }
  std::optional<WriteGuard> try_lock() {
    auto held = lock_.try_lock();
    if (!held) return std::nullopt;
    return WriteGuard(std::move(*held), &value_);
  }

 private:
  AsyncRwLock lock_;
  T value_;
};

}  // namespace tavrin::core

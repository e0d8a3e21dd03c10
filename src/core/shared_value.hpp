// A value that several tasks read and replace. The lock is held only to copy
// the value out or put a new one in, never across a wait.
#pragma once
#include <mutex>
#include <utility>

namespace tavrin::core {

template <typename T>
class SharedValue {
 public:
  SharedValue() = default;
  explicit SharedValue(T value) : value_(std::move(value)) {}
  SharedValue(const SharedValue&) = delete;
  SharedValue& operator=(const SharedValue&) = delete;

  T get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }

  void set(T value) {
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
  }

  // Runs `change(value)` under the lock and returns what it returns: a
  // read-modify-write that no other writer can split. `change` must not wait.
  template <typename F>
  auto update(F change) {
    std::lock_guard lock(mutex_);
    return change(value_);
  }

 private:
  mutable std::mutex mutex_;
  T value_{};
};

}  // namespace tavrin::core

// A wake-up for one waiting coroutine that stores at most one permit: a
// notify() with nobody waiting makes the next wait() end at once, and several
// such notify() calls still end only one wait.
#pragma once
#include <boost/asio/awaitable.hpp>

#include <memory>

namespace tavrin::core {

class WakeSignal {
  struct Core;

 public:
  WakeSignal();
  // Ends a pending wait with operation_aborted.
  ~WakeSignal();
  WakeSignal(const WakeSignal&) = delete;
  WakeSignal& operator=(const WakeSignal&) = delete;

  // Wakes a waiter, or stores the permit when none waits. Any thread.
  void notify();

  // Takes the stored permit, or waits for the next notify(). Cancellable
  // (with_timeout bounds it).
  boost::asio::awaitable<void> wait();

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace tavrin::core

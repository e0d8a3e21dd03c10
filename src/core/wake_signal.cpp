/*
 * Keeps at most one permit inside a shared wait queue. notify sets the permit through the queue's
 * update. wait takes the permit at once, or else queues a check that takes it.
 */
#include "core/wake_signal.hpp"

#include "core/wait_queue.hpp"

#include <utility>

namespace tavrin::core {

struct WakeSignal::Core : detail::WaitQueue {
  Core() : WaitQueue(/*fifo=*/false) {}
  bool permit = false;  // under the queue's mutex
  bool take() { return std::exchange(permit, false); }
};

WakeSignal::WakeSignal() : core_(std::make_shared<Core>()) {}

WakeSignal::~WakeSignal() { core_->abort_waiters(); }

void WakeSignal::notify() {
  core_->update([this] { core_->permit = true; });
}

boost::asio::awaitable<void> WakeSignal::wait() {
  // The local copy keeps Core alive for as long as the coroutine is suspended.
  auto core = core_;
  if (core->grant_now([&] { return core->take(); })) co_return;
  auto waiting = core->wait([c = core.get()] { return c->take(); });
  co_await std::move(waiting);
}

}  // namespace tavrin::core

// The counting semaphore.
#include "core/async_semaphore.hpp"

#include "core/wait_queue.hpp"

namespace tavrin::core {

struct AsyncSemaphore::Core : detail::WaitQueue {
  explicit Core(std::size_t permits) : WaitQueue(/*fifo=*/true), available(permits) {}
  std::size_t available;  // under the queue's mutex
  // Fails without change when no permit is left.
  bool take() {
    if (available == 0) return false;
    --available;
    return true;
  }
};

AsyncSemaphore::AsyncSemaphore(std::size_t permits) : core_(std::make_shared<Core>(permits)) {}

AsyncSemaphore::~AsyncSemaphore() { core_->abort_waiters(); }

boost::asio::awaitable<AsyncSemaphore::Permit> AsyncSemaphore::acquire() {
  // A local copy of core_ keeps the Core alive in the coroutine frame even if the semaphore is
  // destroyed during the wait.
  auto core = core_;
  if (!core->grant_now([&] { return core->take(); })) {
    auto waiting = core->wait([c = core.get()] { return c->take(); });
    co_await std::move(waiting);
  }
  co_return Permit(std::move(core));
}

std::optional<AsyncSemaphore::Permit> AsyncSemaphore::try_acquire() {
  if (!core_->grant_now([this] { return core_->take(); })) return std::nullopt;
  return Permit(core_);
}

// The count read under the lock may change as soon as it is returned.
std::size_t AsyncSemaphore::available() const {
  return core_->with_lock([this] { return core_->available; });
}

void AsyncSemaphore::Permit::release() {
  if (!core_) return;
  // Moving core_ out first makes a second release do nothing.
  auto core = std::move(core_);
  core->update([&] { ++core->available; });
}

AsyncSemaphore::Permit& AsyncSemaphore::Permit::operator=(Permit&& other) noexcept {
  // This permit is given back before the other's is taken over.
  if (this != &other) {
    release();
    core_ = std::move(other.core_);
  }
  return *this;
}

}  // namespace tavrin::core

// The waiting machinery shared by the async primitives.
#include "core/wait_queue.hpp"

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/append.hpp>
#include <boost/asio/associated_cancellation_slot.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace tavrin::core::detail {

namespace asio = boost::asio;
using boost::system::error_code;

struct WaitQueue::Waiter {
  // Built in one step: Boost 1.81's any_completion_handler cannot be
  // move-assigned (its assignment recurses).
  template <typename Handler>
  Waiter(Handler&& h, asio::any_io_executor ex, std::function<bool()> grant)
      : handler(std::forward<Handler>(h)), executor(std::move(ex)), try_grant(std::move(grant)) {}

  asio::any_completion_handler<void(error_code)> handler;
  asio::any_io_executor executor;
  std::function<bool()> try_grant;

  // Hands the result to the coroutine on its own executor; called once, with
  // the queue's mutex held (posting only queues the handler).
  void complete(error_code ec) {
    asio::post(executor, asio::append(std::move(handler), ec));
  }
};

// Installed in the waiting operation's cancellation slot. It outlives neither
// the queue nor the waiter by force: both are held weakly.
struct WaitQueue::CancelWait {
  std::weak_ptr<WaitQueue> queue;
  std::weak_ptr<Waiter> waiter;

  void operator()(asio::cancellation_type type) {
    if (type == asio::cancellation_type::none) return;
    auto q = queue.lock();
    auto w = waiter.lock();
    if (q && w) q->cancel(w);
  }
};

WaitQueue::~WaitQueue() = default;

asio::awaitable<void> WaitQueue::wait(std::function<bool()> try_grant) {
  auto self = shared_from_this();
  return asio::async_initiate<const asio::use_awaitable_t<>&, void(error_code)>(
      [self, grant = std::move(try_grant)](auto handler) mutable {
        auto executor = asio::get_associated_executor(handler);
        auto slot = asio::get_associated_cancellation_slot(handler);
        auto waiter = std::make_shared<Waiter>(std::move(handler), std::move(executor), std::move(grant));
        // Once the waiter is completed, another thread may resume the waiting
        // coroutine and destroy this function object with its `self`: the
        // queue is kept alive here until the lock is released.
        const auto queue = self;

        std::lock_guard lock(queue->mutex_);
        if ((!queue->fifo_ || queue->waiters_.empty()) && waiter->try_grant()) {
          waiter->complete({});
          return;
        }
        // The slot is filled before the waiter becomes visible to other
        // threads, so that a grant never races with this initiation.
        if (slot.is_connected()) slot.template emplace<CancelWait>(self, waiter);
        self->waiters_.push_back(std::move(waiter));
      },
      asio::use_awaitable);
}

void WaitQueue::cancel(const std::shared_ptr<Waiter>& waiter) {
  std::lock_guard lock(mutex_);
  for (auto it = waiters_.begin(); it != waiters_.end(); ++it) {
    if (*it != waiter) continue;
    waiters_.erase(it);
    waiter->complete(asio::error::operation_aborted);
    // A cancelled waiter at the front may have held back the ones behind it.
    release_ready();
    return;
  }
}

void WaitQueue::release_ready() {
  for (auto it = waiters_.begin(); it != waiters_.end();) {
    if ((*it)->try_grant()) {
      (*it)->complete({});
      it = waiters_.erase(it);
    } else if (fifo_) {
      break;
    } else {
      ++it;
    }
  }
}

void WaitQueue::abort_waiters() {
  std::lock_guard lock(mutex_);
  for (auto& waiter : waiters_) waiter->complete(asio::error::operation_aborted);
  waiters_.clear();
}

}  // namespace tavrin::core::detail

// An unbounded multi-producer queue with one asynchronous consumer.
#pragma once
#include "core/wait_queue.hpp"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <utility>

namespace tavrin::core {

// push() never waits and may be called from any thread, including threads the
// runtime does not own (device callbacks, receive threads). pop() is for one
// consumer coroutine at a time; its wait resumes on that coroutine's own
// executor. close() (or destroying the queue) makes push() refuse further
// items; the consumer still gets the items queued before, then nullopt.
// A pop() whose wait is cancelled takes nothing from the queue.
//
// Owners that share the queue between producers and a consumer hold it in a
// std::shared_ptr.
template <typename T>
class UnboundedQueue {
  struct Core : detail::WaitQueue {
    Core() : WaitQueue(/*fifo=*/false) {}
    // Under the queue's mutex.
    std::deque<T> items;
    bool closed = false;
    bool ready() const { return closed || !items.empty(); }
  };

 public:
  UnboundedQueue() : core_(std::make_shared<Core>()) {}
  explicit UnboundedQueue(boost::asio::any_io_executor) : UnboundedQueue() {}
  ~UnboundedQueue() { close(); }
  UnboundedQueue(const UnboundedQueue&) = delete;
  UnboundedQueue& operator=(const UnboundedQueue&) = delete;

  // Appends an item; false (and the item dropped) once the queue is closed.
  bool push(T item) {
    return core_->update([&] {
      if (core_->closed) return false;
      core_->items.push_back(std::move(item));
      return true;
    });
  }

  void close() {
    core_->update([this] { core_->closed = true; });
  }

  // The next item, waiting for one; nullopt once closed and drained.
  boost::asio::awaitable<std::optional<T>> pop() {
    auto core = core_;
    for (;;) {
      if (auto item = take(*core)) co_return std::move(*item);
      auto waiting = core->wait([c = core.get()] { return c->ready(); });
      co_await std::move(waiting);
    }
  }

  // The next item if one is queued; nullopt otherwise.
  std::optional<T> try_pop() {
    auto item = take(*core_);
    return item ? std::move(*item) : std::nullopt;
  }

  // True when pop() would return at once (an item is queued, or the queue is
  // closed). With wait_ready(), lets a consumer choose among sources.
  bool ready() const {
    return core_->with_lock([this] { return core_->ready(); });
  }
  boost::asio::awaitable<void> wait_ready() {
    auto core = core_;
    return core->wait([c = core.get()] { return c->ready(); });
  }

  bool closed() const {
    return core_->with_lock([this] { return core_->closed; });
  }
  std::size_t size() const {
    return core_->with_lock([this] { return core_->items.size(); });
  }

 private:
  // Outer nullopt: nothing to report yet. Inner nullopt: closed and drained.
  static std::optional<std::optional<T>> take(Core& core) {
    return core.with_lock([&]() -> std::optional<std::optional<T>> {
      if (!core.items.empty()) {
        std::optional<T> item(std::move(core.items.front()));
        core.items.pop_front();
        return item;
      }
      if (core.closed) return std::optional<T>();
      return std::nullopt;
    });
  }

  std::shared_ptr<Core> core_;
};

}  // namespace tavrin::core

// A broadcast channel of fixed capacity: every receiver gets every message
// sent after it subscribed, and a receiver that falls too far behind is told
// how many messages it lost.
#pragma once
#include "core/wait_queue.hpp"

#include <boost/asio/awaitable.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

namespace tavrin::core {

// A receiver fell behind the channel's capacity and lost `count` messages; it
// goes on with the oldest message the channel still holds.
struct Lagged {
  std::uint64_t count = 0;
  friend bool operator==(const Lagged&, const Lagged&) = default;
};
// Every sender is gone (or the channel was closed) and the receiver has
// taken every message left.
struct Closed {
  friend bool operator==(const Closed&, const Closed&) = default;
};

template <typename T>
using BroadcastItem = std::variant<T, Lagged, Closed>;

// The sending side. Copies share one channel; the channel closes when the last
// copy goes or on close(). The channel keeps the last `capacity` messages.
// send() never waits and may be called from any thread.
template <typename T>
class BroadcastChannel {
  struct Core : detail::WaitQueue {
    explicit Core(std::size_t capacity) : WaitQueue(/*fifo=*/false), capacity(std::max<std::size_t>(capacity, 1)) {}
    // Under the queue's mutex.
    const std::size_t capacity;
    std::deque<T> kept;         // the last messages, oldest first
    std::uint64_t first = 0;    // sequence number of kept.front()
    std::uint64_t next = 0;     // sequence number of the next message sent
    std::size_t receivers = 0;
    bool closed = false;
  };

  // Closes the channel when the last sender copy goes.
  struct SenderToken {
    std::shared_ptr<Core> core;
    ~SenderToken() {
      core->update([this] { core->closed = true; });
    }
  };

 public:
  // One subscription; move-only. recv() is for one coroutine at a time.
  class Receiver {
   public:
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&& other) noexcept {
      if (this != &other) {
        leave();
        core_ = std::move(other.core_);
        cursor_ = std::move(other.cursor_);
      }
      return *this;
    }
    ~Receiver() { leave(); }

    // The next message, Lagged{count} after a loss, or Closed at the end.
    // A recv() whose wait is cancelled takes nothing.
    boost::asio::awaitable<BroadcastItem<T>> recv() {
      auto core = core_;
      auto cursor = cursor_;
      for (;;) {
        if (auto item = take(*core, *cursor)) co_return std::move(*item);
        auto waiting = core->wait([c = core.get(), cursor] { return ready(*c, *cursor); });
        co_await std::move(waiting);
      }
    }
    // What recv() would return at once, if anything.
    std::optional<BroadcastItem<T>> try_recv() { return take(*core_, *cursor_); }

    // True when recv() would return at once. With wait_ready(), lets a consumer
    // choose among sources.
    bool ready() const {
      return core_->with_lock([this] { return ready(*core_, *cursor_); });
    }
    boost::asio::awaitable<void> wait_ready() {
      return core_->wait([c = core_.get(), cursor = cursor_] { return ready(*c, *cursor); });
    }

   private:
    friend class BroadcastChannel;
    struct Cursor {
      std::uint64_t position;  // sequence number of the next message to take
    };
    Receiver(std::shared_ptr<Core> core, std::uint64_t position)
        : core_(std::move(core)), cursor_(std::make_shared<Cursor>(position)) {}

    static bool ready(const Core& core, const Cursor& cursor) { return core.closed || cursor.position < core.next; }

    static std::optional<BroadcastItem<T>> take(Core& core, Cursor& cursor) {
      return core.with_lock([&]() -> std::optional<BroadcastItem<T>> {
        if (cursor.position < core.first) {
          Lagged lagged{core.first - cursor.position};
          cursor.position = core.first;
          return BroadcastItem<T>(lagged);
        }
        if (cursor.position < core.next) return BroadcastItem<T>(core.kept[cursor.position++ - core.first]);
        if (core.closed) return BroadcastItem<T>(Closed{});
        return std::nullopt;
      });
    }

    void leave() {
      if (core_) core_->with_lock([this] { --core_->receivers; });
      core_.reset();
    }

    std::shared_ptr<Core> core_;
    std::shared_ptr<Cursor> cursor_;
  };

  explicit BroadcastChannel(std::size_t capacity)
      : core_(std::make_shared<Core>(capacity)), sender_(std::make_shared<SenderToken>(core_)) {}

  // Publishes to every current receiver; returns how many there are. With
  // none, or once closed, the message is dropped and 0 returned.
  std::size_t send(T message) {
    return core_->update([&]() -> std::size_t {
      if (core_->closed || core_->receivers == 0) return 0;
      core_->kept.push_back(std::move(message));
      ++core_->next;
      if (core_->kept.size() > core_->capacity) {
        core_->kept.pop_front();
        ++core_->first;
      }
      return core_->receivers;
    });
  }

  // A receiver of the messages sent from now on.
  Receiver subscribe() {
    return core_->with_lock([this] {
      ++core_->receivers;
      return Receiver(core_, core_->next);
    });
  }

  std::size_t receiver_count() const {
    return core_->with_lock([this] { return core_->receivers; });
  }

  // Closes the channel for every copy: receivers get what is left, then Closed.
  void close() {
    core_->update([this] { core_->closed = true; });
  }

 private:
  std::shared_ptr<Core> core_;
  std::shared_ptr<SenderToken> sender_;
};

}  // namespace tavrin::core

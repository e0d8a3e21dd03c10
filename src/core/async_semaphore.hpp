// A counting semaphore for coroutines.
#pragma once
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include <cstddef>
#include <memory>
#include <optional>

namespace tavrin::core {

// Hands out up to `permits` permits at a time; further acquirers wait in
// arrival order. A waiter whose wait is cancelled leaves the queue without a
// permit (operation_aborted); destroying the semaphore ends pending waits the
// same way. Waits resume on the waiting coroutine's own executor.
class AsyncSemaphore {
  struct Core;

 public:
  // Gives its permit back on destruction or release(); empty when default-made.
  class Permit {
   public:
    Permit() = default;
    Permit(Permit&&) noexcept = default;
    Permit& operator=(Permit&& other) noexcept;
    ~Permit() { release(); }
    void release();
    explicit operator bool() const { return core_ != nullptr; }

   private:
    friend class AsyncSemaphore;
    explicit Permit(std::shared_ptr<Core> core) : core_(std::move(core)) {}
    std::shared_ptr<Core> core_;
  };

  explicit AsyncSemaphore(std::size_t permits);
  AsyncSemaphore(boost::asio::any_io_executor, std::size_t permits) : AsyncSemaphore(permits) {}
  ~AsyncSemaphore();
  AsyncSemaphore(const AsyncSemaphore&) = delete;
  AsyncSemaphore& operator=(const AsyncSemaphore&) = delete;

  boost::asio::awaitable<Permit> acquire();
  // Takes a permit only when one is free and nobody waits.
  std::optional<Permit> try_acquire();
  // Permits free at this moment.
  std::size_t available() const;

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace tavrin::core

// The asynchronous runtime's threads.
#include "core/runtime.hpp"

#include <algorithm>

namespace tavrin::core {

// Both the concurrency hint and the thread count are raised to at least one, so Runtime(0) still
// gets one running thread.
Runtime::Runtime(std::size_t threads, std::size_t blocking_threads)
    : context_(static_cast<int>(std::max<std::size_t>(threads, 1))),
      work_(context_.get_executor()),
      blocking_(std::max<std::size_t>(blocking_threads, 1)) {
  threads = std::max<std::size_t>(threads, 1);
  threads_.reserve(threads);
  // The work guard in work_ keeps each run() from returning while the context has nothing queued.
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { context_.run(); });
}

Runtime::~Runtime() { stop(); }

void Runtime::stop() {
  std::lock_guard lock(stop_mutex_);
  // Dropping the guard before stopping the context and joining lets every run() return; the mutex
  // makes a concurrent stop wait.
  work_.reset();
  context_.stop();
  for (auto& thread : threads_) thread.join();
  threads_.clear();
  blocking_.stop();
  blocking_.join();
}

}  // namespace tavrin::core

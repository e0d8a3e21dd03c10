// The asynchronous runtime: one io_context run by a small pool of threads,
// and a separate pool for blocking work (file writes, child processes, image
// encoding) that must never run on the runtime's threads.
#pragma once
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>

#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tavrin::core {

class Runtime {
 public:
  // Starts `threads` runtime threads (at least one) and `blocking_threads`
  // threads for blocking work.
  explicit Runtime(std::size_t threads = 3, std::size_t blocking_threads = 4);
  // Stops and joins everything (see stop()).
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  boost::asio::io_context& context() { return context_; }
  boost::asio::any_io_executor executor() { return context_.get_executor(); }
  boost::asio::thread_pool& blocking() { return blocking_; }

  // Stops the runtime: pending work is abandoned (its coroutines are destroyed
  // with the io_context), the threads are joined, and the blocking pool
  // finishes the job it is running and stops. Idempotent; must not be called
  // from one of the runtime's own threads.
  void stop();

 private:
  boost::asio::io_context context_;
  std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work_;
  boost::asio::thread_pool blocking_;
  std::vector<std::thread> threads_;
  std::mutex stop_mutex_;
};

}  // namespace tavrin::core

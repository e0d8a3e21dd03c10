// Running a coroutine to completion from a test's own thread.
#pragma once
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>

namespace tavrin::test {

// Starts `task` on `executor` and waits for its result (or exception). A task
// still running after `limit` is a hang: the test process stops with a
// message rather than leave the task running on freed test state.
template <typename T>
T run_async(boost::asio::any_io_executor executor, boost::asio::awaitable<T> task,
            std::chrono::steady_clock::duration limit = std::chrono::seconds(20)) {
  auto result = boost::asio::co_spawn(executor, std::move(task), boost::asio::use_future);
  if (result.wait_for(limit) != std::future_status::ready) {
    std::fputs("run_async: the task did not finish in time\n", stderr);
    std::abort();
  }
  return result.get();
}

}  // namespace tavrin::test

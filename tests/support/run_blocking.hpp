// Runs one coroutine to its end on a fresh io_context served by a few threads,
// as the program's runtime would, and hands back its value.
#pragma once
#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include <thread>
#include <vector>

namespace tavrin::test {

template <typename T>
T run_blocking(boost::asio::awaitable<T> task, std::size_t threads = 3) {
  boost::asio::io_context io;
  auto result = boost::asio::co_spawn(io, std::move(task), boost::asio::use_future);
  std::vector<std::thread> pool;
  for (std::size_t i = 0; i < threads; ++i) pool.emplace_back([&io] { io.run(); });
  for (auto& thread : pool) thread.join();
  return result.get();
}

}  // namespace tavrin::test

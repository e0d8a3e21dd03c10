// Running blocking work off the runtime's threads.
#pragma once
#include <boost/asio/append.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace tavrin::core {

// Runs `work` on `pool` (normally Runtime::blocking()) and resumes the calling
// coroutine on its own executor with the result, or the exception `work`
// threw. Blocking work cannot be interrupted: a cancelled caller still waits
// for it to finish.
template <typename F>
boost::asio::awaitable<std::invoke_result_t<F&>> run_blocking(boost::asio::thread_pool& pool, F work) {
  namespace asio = boost::asio;
  using R = std::invoke_result_t<F&>;
  std::conditional_t<std::is_void_v<R>, bool, std::optional<R>> result{};
  auto finished = asio::async_initiate<const asio::use_awaitable_t<>&, void(std::exception_ptr)>(
      [&](auto handler) {
        asio::post(pool, [&, handler = std::move(handler)]() mutable {
          std::exception_ptr failure;
          try {
            if constexpr (std::is_void_v<R>)
              work();
            else
              result.emplace(work());
          } catch (...) {
            failure = std::current_exception();
          }
          // The caller takes the only reference to the exception, so that it is
          // released on the caller's thread, not raced by this one.
          auto executor = asio::get_associated_executor(handler);
          asio::dispatch(executor, asio::append(std::move(handler), std::move(failure)));
        });
      },
      asio::use_awaitable);
  co_await std::move(finished);
  if constexpr (!std::is_void_v<R>) co_return std::move(*result);
}

}  // namespace tavrin::core

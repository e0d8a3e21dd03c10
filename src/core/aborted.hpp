// Passing an abort on from an operation that reports errors as values.
#pragma once
#include <boost/asio/awaitable.hpp>
#include <boost/asio/cancellation_state.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/system/system_error.hpp>

namespace tavrin::core {

// Throws when `error` is the abort that cancellation delivers, so that the
// task stops as cancelled; returns every other error (or none) unchanged.
inline boost::system::error_code unless_aborted(boost::system::error_code error) {
  if (error == boost::asio::error::operation_aborted) throw boost::system::system_error(error);
  return error;
}

// Throws operation_aborted when the calling coroutine has been cancelled, so
// that a failure its own cancellation caused ends the task as cancelled
// rather than being reported as the peer's.
inline boost::asio::awaitable<void> throw_if_cancelled() {
  const boost::asio::cancellation_state state = co_await boost::asio::this_coro::cancellation_state;
  if (state.cancelled() != boost::asio::cancellation_type::none) {
    throw boost::system::system_error(boost::asio::error::operation_aborted);
  }
}

}  // namespace tavrin::core

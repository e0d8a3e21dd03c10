// A fault (an exception) that reaches the edge of a request: logged, and
// turned into the failure the request is answered with, so that every
// request still gets its one answer.
#pragma once
#include "core/result.hpp"

#include <boost/asio/awaitable.hpp>
#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>

#include <exception>
#include <optional>
#include <string>
#include <utility>

namespace tavrin::core {

// Logs the fault; the failure carries its text.
std::unexpected<std::string> unexpected_failure(const std::exception& failure);

// Awaits `body`; an exception it throws becomes unexpected_failure. Its
// cancellation (operation_aborted) passes on: the task is ending, and nobody
// waits for the answer any more.
template <typename T>
boost::asio::awaitable<Result<T>> answer_faults(boost::asio::awaitable<Result<T>> body) {
  std::optional<Result<T>> result;
  try {
    result.emplace(co_await std::move(body));
  } catch (const boost::system::system_error& failure) {
    if (failure.code() == boost::asio::error::operation_aborted) throw;
    result.emplace(unexpected_failure(failure));
  } catch (const std::exception& failure) {
    result.emplace(unexpected_failure(failure));
  }
  co_return std::move(*result);
}

}  // namespace tavrin::core

// Passing an abort on from an operation that reports errors as values.
#pragma once
#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>

namespace tavrin::core {

// Throws when `error` is the abort that cancellation delivers, so that the
// task stops as cancelled; returns every other error (or none) unchanged.
inline boost::system::error_code unless_aborted(boost::system::error_code error) {
  if (error == boost::asio::error::operation_aborted) throw boost::system::system_error(error);
  return error;
}

}  // namespace tavrin::core

// Running work of a channel from outside it: the work runs on the channel's
// strand, where its fields may be read and written, and the caller resumes on
// its own executor with the work's result.
#pragma once
#include "channel/runtime/channel_runtime.hpp"

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <memory>
#include <utility>

namespace tavrin::channel {

template <typename T>
boost::asio::awaitable<T> on_strand(const std::shared_ptr<ChannelRuntime>& runtime, boost::asio::awaitable<T> body) {
  return boost::asio::co_spawn(runtime->strand, std::move(body), boost::asio::use_awaitable);
}

}  // namespace tavrin::channel

// Reaching a channel runtime's fields from a test: on the channel's strand,
// where the channel's own work reaches them.
#pragma once
#include "channel/runtime/channel_runtime.hpp"
#include "channel/runtime/state_publication.hpp"
#include "support/run_async.hpp"

#include <boost/asio/awaitable.hpp>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace tavrin::test {

// Runs `body(runtime)` on the channel's strand and returns its result.
template <typename F>
auto on_channel_strand(const std::shared_ptr<channel::ChannelRuntime>& runtime, F body) {
  using Result = std::invoke_result_t<F&, channel::ChannelRuntime&>;
  auto task = [](std::shared_ptr<channel::ChannelRuntime> runtime, F body) -> boost::asio::awaitable<Result> {
    co_return body(*runtime);
  };
  return run_async(runtime->strand, task(runtime, std::move(body)));
}

// Runs `task`, work of the channel's own, on its strand and returns its result.
template <typename T>
T run_on_strand(const std::shared_ptr<channel::ChannelRuntime>& runtime, boost::asio::awaitable<T> task) {
  return run_async(runtime->strand, std::move(task));
}

// A copy of one field of the runtime, read on its strand.
template <typename T>
T read_field(const std::shared_ptr<channel::ChannelRuntime>& runtime, T channel::ChannelRuntime::*field) {
  return on_channel_strand(runtime, [field](channel::ChannelRuntime& channel) { return channel.*field; });
}

// Sets one field of the runtime on its strand.
template <typename T, typename Value>
void write_field(const std::shared_ptr<channel::ChannelRuntime>& runtime, T channel::ChannelRuntime::*field,
                 Value value) {
  on_channel_strand(runtime, [field, &value](channel::ChannelRuntime& channel) { channel.*field = std::move(value); });
}

// Changes the channel's state and publishes it, as an answer of its camera would.
inline void change_channel_state(const std::shared_ptr<channel::ChannelRuntime>& runtime,
                                 const std::function<void(channel::ChannelState&)>& change) {
  on_channel_strand(runtime, [&change](channel::ChannelRuntime& channel) {
    change(channel.state);
    channel::publish_channel_state(channel);
  });
}

}  // namespace tavrin::test

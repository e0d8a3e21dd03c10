// Setting up a channel for the action executor's tests: its camera kind and
// cached values, and running one action on it.
#pragma once
#include "channel/action.hpp"
#include "channel/planning/action_executor.hpp"
#include "channel/runtime/channel_runtime.hpp"
#include "unit/channel/channel_fixture.hpp"

#include <functional>

namespace tavrin::channel::test {

inline void set_protocol_kind(ChannelFixture& channel, desk::ProtocolKind kind) {
  channel.run([](std::shared_ptr<ChannelRuntime> runtime, desk::ProtocolKind kind) -> boost::asio::awaitable<void> {
    runtime->config.protocolKind = kind;
    co_return;
  }(channel.runtime(), kind));
}

inline void change_state(ChannelFixture& channel, std::function<void(ChannelState&)> change) {
  channel.run([](std::shared_ptr<ChannelRuntime> runtime,
                 std::function<void(ChannelState&)> change) -> boost::asio::awaitable<void> {
    change(runtime->state);
    co_return;
  }(channel.runtime(), std::move(change)));
}

inline void execute(ChannelFixture& channel, Action action) {
  channel.run(execute_action(channel.runtime(), std::move(action)));
}

inline Action act(ActionType type, ActionValue value = {}) { return Action{type, std::move(value)}; }

}  // namespace tavrin::channel::test

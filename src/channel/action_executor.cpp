#include "channel/action_executor.hpp"

namespace tavrin::channel {

boost::asio::awaitable<void> execute_action(std::shared_ptr<ChannelRuntime>, Action) { co_return; }

}  // namespace tavrin::channel

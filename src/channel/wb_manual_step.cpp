/*
 * Provides apply_wb_mode as a coroutine that finishes at once without doing anything.
 */
#include "channel/wb_manual_step.hpp"

namespace tavrin::channel {

boost::asio::awaitable<void> apply_wb_mode(std::shared_ptr<ChannelRuntime>) { co_return; }

}  // namespace tavrin::channel

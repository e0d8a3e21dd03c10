/*
 * Both settings are accepted and do nothing here: each coroutine returns at once without touching
 * the runtime.
 */
#include "channel/exposure_sequences.hpp"

namespace tavrin::channel {

boost::asio::awaitable<void> apply_iso(std::shared_ptr<ChannelRuntime>, std::int32_t) { co_return; }

boost::asio::awaitable<void> apply_rb_gain(std::shared_ptr<ChannelRuntime>, bool, std::int32_t) { co_return; }

}  // namespace tavrin::channel

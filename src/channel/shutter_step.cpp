/*
 * Completes at once without reading the runtime or the shutter code.
 */
#include "channel/shutter_step.hpp"

namespace tavrin::channel {

boost::asio::awaitable<void> apply_shutter(std::shared_ptr<ChannelRuntime>, std::int32_t) { co_return; }

}  // namespace tavrin::channel

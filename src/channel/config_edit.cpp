/*
 * Applies a desk edit to a channel's configuration while holding its lock, returning copies from
 * before and after.
 */
#include "channel/config_edit.hpp"

namespace tavrin::channel {

boost::asio::awaitable<ConfigChange> post_config_edit(std::shared_ptr<ChannelRuntime> runtime, ConfigEdit edit) {
  auto config = co_await runtime->config.lock();
  ConfigChange change{.before = *config, .after = {}};
  edit(*config);
  change.after = *config;
  co_return change;
}

}  // namespace tavrin::channel

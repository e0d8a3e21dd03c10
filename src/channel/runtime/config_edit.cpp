/*
 * Applies a configuration edit on the channel's strand and returns the configuration before and
 * after it, so callers can tell what changed.
 */
#include "channel/runtime/channel_runtime.hpp"
#include "channel/runtime/on_strand.hpp"


namespace tavrin::channel {
namespace {

boost::asio::awaitable<ConfigChange> apply_config_edit(std::shared_ptr<ChannelRuntime> runtime, ConfigEdit edit) {
  ConfigChange change{.before = runtime->config, .after = {}};
  edit(runtime->config);
  change.after = runtime->config;
  co_return change;
}

}  // namespace

// The coroutine does not run until it is spawned on the strand.
boost::asio::awaitable<ConfigChange> post_config_edit(std::shared_ptr<ChannelRuntime> runtime, ConfigEdit edit) {
  auto applying = apply_config_edit(runtime, std::move(edit));
  return on_strand(runtime, std::move(applying));
}

}  // namespace tavrin::channel

/*
 * Connects and disconnects a channel's session. The session handle is swapped under its own lock,
 * and each status change clears the detail and publishes. Connecting always disconnects first,
 * then spawns the session task only when the configuration wants one.
 */
#include "channel/channel_session.hpp"

#include "core/unicode.hpp"

#include <boost/asio/this_coro.hpp>

namespace tavrin::channel {
namespace {

boost::asio::awaitable<void> set_status(std::shared_ptr<ChannelRuntime> runtime, ChannelStatus status) {
  {
    // The state lock is released at the end of this block, before publishing, which takes its own
    // snapshot.
    auto state = co_await runtime->state.lock();
    state->status = status;
    state->statusDetail.clear();
  }
  co_await publish_channel_state(std::move(runtime));
}

}  // namespace

bool wants_session(const desk::ChannelConfig& config) {
  return config.isEnabled && !core::is_blank(config.host);
}

boost::asio::awaitable<void> disconnect_channel_session(std::shared_ptr<ChannelRuntime> runtime) {
  {
    auto session = co_await runtime->session.lock();
    // The handle is emptied, and the status is set offline and published, whether or not a task
    // was running.
    session->abort();
    *session = core::TaskHandle();
  }
  co_await set_status(std::move(runtime), ChannelStatus::Offline);
}

boost::asio::awaitable<void> connect_channel_session(std::shared_ptr<ChannelRuntime> runtime) {
  co_await disconnect_channel_session(runtime);
  desk::ChannelConfig config;
  {
    auto held = co_await runtime->config.lock();
    // Copied so that the config lock is not kept across the waits that follow.
    config = *held;
  }
  // A channel that is not wanted stays offline, as the disconnect left it.
  if (!wants_session(config)) co_return;
  auto executor = co_await boost::asio::this_coro::executor;
  auto session = co_await runtime->session.lock();
  session->abort();  // one that another connect started meanwhile
  *session = core::TaskHandle::spawn(executor, channel_session_task(runtime));
}

boost::asio::awaitable<void> auto_connect_channels(std::vector<std::shared_ptr<ChannelRuntime>> runtimes) {
  for (auto& runtime : runtimes) {
    bool wanted = false;
    {
      auto held = co_await runtime->config.lock();
      wanted = wants_session(*held);
    }
    // Channels not wanted are skipped without a disconnect, so their status is left as it was.
    if (wanted) co_await connect_channel_session(runtime);
  }
}

boost::asio::awaitable<void> channel_session_task(std::shared_ptr<ChannelRuntime> runtime) {
  // Marks the channel connecting and publishes.
  co_await set_status(std::move(runtime), ChannelStatus::Connecting);
}

}  // namespace tavrin::channel

/*
 * Runs the state's shutdown as one task on the runtime. The tally source stops first, then the
 * control listener is aborted and awaited, and then each channel disconnects. The calling thread
 * polls until that finishes or the limit passes.
 */
#include "app/state_tasks_end.hpp"

#include "app/app_state.hpp"
#include "channel/channel.hpp"
#include "core/poll_until.hpp"
#include "core/runtime.hpp"
#include "core/task_handle.hpp"
#include "tally/tally_hub.hpp"

namespace tavrin::app {
namespace {

boost::asio::awaitable<void> end_tasks(std::shared_ptr<AppState> state) {
  co_await state->tally_hub->stop_tally_source();
  core::TaskHandle listener;
  {
    // The listener is moved out of its slot under the lock, so the lock is released before the
    // wait for the listener to end.
    auto slot = co_await state->control_server->listener.lock();
    listener = std::move(*slot);
  }
  listener.abort();
  co_await listener.ended();
  // Channels disconnect one after another, in index order, each awaited before the next.
  for (const auto& channel : state->channels) co_await channel::disconnect_channel_session(channel);
}

}  // namespace

void end_state_tasks(core::Runtime& runtime, std::shared_ptr<AppState> state,
                     std::chrono::steady_clock::duration limit) {
  auto ending = core::TaskHandle::spawn(runtime.executor(), end_tasks(std::move(state)));
  // Returns as soon as the ending task finishes or the deadline passes, whichever comes first.
  // After that, the ending task is aborted.
  core::poll_until(std::chrono::steady_clock::now() + limit, [&ending] { return ending.finished(); });
  ending.abort();
}

}  // namespace tavrin::app

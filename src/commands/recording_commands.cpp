/*
 * Starts, stops and arms the desk's NDI recordings. Each function wraps its recorder call in a
 * lambda that captures the recorder pointer and runs it on the runtime's blocking pool.
 */
#include "commands/recording_commands.hpp"

#include "app/app_state.hpp"
#include "core/run_blocking.hpp"
#include "core/runtime.hpp"
#include "ndi/record/recording_settings.hpp"
#include "ndi/record/recording_start.hpp"
#include "ndi/record/recording_watch.hpp"

#include <string>
#include <vector>

namespace tavrin::commands {

boost::asio::awaitable<core::Result<void>> start_desk_recording(app::AppState& state) {
  std::vector<std::string> names;
  std::vector<bool> enabled;
  {
    auto desk = co_await state.desk.lock();
    // Names and enabled flags are copied in desk order while the desk lock is held, so both
    // vectors line up by channel index.
    for (const auto& channel : desk->channels) {
      names.push_back(channel.name);
      enabled.push_back(channel.isEnabled);
    }
  }
  // The folder probes, the runtime's load and the thread starts block.
  auto start = [recorder = state.recorder, names = std::move(names), enabled = std::move(enabled)] {
    return ndi::start_ndi_recording(*recorder, names, enabled);
  };
  co_return co_await core::run_blocking(state.app_handle.runtime->blocking(), std::move(start));
}

boost::asio::awaitable<void> stop_recording(app::AppState& state) {
  auto stop = [recorder = state.recorder] { ndi::stop_all_recordings(*recorder); };
  // Stopping returns nothing to the caller.
  co_await core::run_blocking(state.app_handle.runtime->blocking(), std::move(stop));
}

boost::asio::awaitable<core::Result<void>> set_ndi_armed(app::AppState& state, std::size_t index, bool armed) {
  // Writing "recording.json" blocks.
  auto store = [recorder = state.recorder, index, armed] { return ndi::set_recording_armed(*recorder, index, armed); };
  auto stored = co_await core::run_blocking(state.app_handle.runtime->blocking(), std::move(store));
  // A failure is passed on with its error, and any successful result is reduced to an empty
  // success.
  if (!stored) co_return core::fail(stored.error());
  co_return core::Result<void>{};
}

}  // namespace tavrin::commands

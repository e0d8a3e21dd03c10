#include "app/app_handle.hpp"

#include "app/app_state.hpp"
#include "app/state_tasks_end.hpp"
#include "core/runtime.hpp"
#include "ndi/preview_set.hpp"
#include "ndi/record/recording_watch.hpp"

namespace tavrin::app {

void AppHandle::spawn(boost::asio::awaitable<void> task) const { tasks->spawn(runtime->executor(), std::move(task)); }

void shut_down(const AppHandle& app, std::chrono::steady_clock::duration grace) {
  // Once is enough: after the first call the runtime no longer runs tasks.
  if (app.tasks->closed()) return;
  if (auto state = app.states ? app.states->get() : nullptr) {
    ndi::stop_all_recordings(*state->recorder);
    // The preview's receivers and encoders end and are joined.
    ndi::end_ndi_preview(*state->ndi_engine);
    // No MIDI callback reaches the shell after exit.
    midi::stop_midi_input(*state->midi_state, state->midi_watcher);
    end_state_tasks(*app.runtime, std::move(state), grace);
  }
  app.tasks->close(grace);
  app.runtime->stop();
}

}  // namespace tavrin::app

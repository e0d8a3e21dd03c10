/*
 * Builds the shared state from the set-up inputs, moving each one into its member, giving the desk
 * file the runtime's blocking executor and keeping a handle stripped of its state registry.
 */
#include "app/app_state.hpp"

#include "core/runtime.hpp"

namespace tavrin::app {
namespace {

// Works on its own copy of the handle; the registry is dropped only from the copy the state keeps.
AppHandle without_registry(AppHandle handle) {
  handle.states.reset();
  return handle;
}

}  // namespace

// Members initialise in declaration order, and desk_file reads app_handle.runtime, so app_handle
// must stay declared before desk_file.
AppState::AppState(Inputs inputs)
    : app_handle(without_registry(std::move(inputs.app_handle))),
      channels(std::move(inputs.channels)),
      desk_file(std::move(inputs.desk_path), app_handle.runtime->blocking(), std::move(inputs.desk_unreadable)),
      tally_hub(std::move(inputs.tally_hub)),
      midi_state(std::move(inputs.midi_state)),
      control_server(std::move(inputs.control_server)),
      ndi_engine(std::move(inputs.ndi_engine)),
      recorder(std::move(inputs.recorder)),
      http_client(std::move(inputs.http_client)),
      desk(std::move(inputs.desk)),
      input_motion(),
      current_show(),
      audio_states(),
      stream_states(),
      link_states() {}

}  // namespace tavrin::app

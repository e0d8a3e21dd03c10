#include "app/app_state.hpp"

#include "core/runtime.hpp"

namespace tavrin::app {
namespace {

AppHandle without_registry(AppHandle handle) {
  handle.states.reset();
  return handle;
}

}  // namespace

AppState::AppState(Parts parts)
    : app_handle(without_registry(std::move(parts.app_handle))),
      channels(std::move(parts.channels)),
      desk_file(std::move(parts.desk_path), app_handle.runtime->blocking(), std::move(parts.desk_unreadable)),
      tally_hub(std::move(parts.tally_hub)),
      midi_state(std::move(parts.midi_state)),
      control_server(std::move(parts.control_server)),
      ndi_engine(std::move(parts.ndi_engine)),
      recorder(std::move(parts.recorder)),
      http_client(std::move(parts.http_client)),
      desk(std::move(parts.desk)),
      input_motion(),
      current_show(),
      audio_states(),
      stream_states(),
      link_states() {}

}  // namespace tavrin::app

// What the core needs of the desktop shell, the application handle: events to
// every window, the native menu, the recording-settings window and the clips
// windows. The Qt
// shell implements it; tests use the recording fake in
// tests/support/recording_shell.hpp.
#pragma once
#include "core/event_sink.hpp"
#include "core/result.hpp"

#include <cstddef>
#include <string>

namespace tavrin::app {

class Shell : public core::EventSink {
 public:
  // Builds the native menu bar, installs it for the whole application and
  // installs its event handler. Called once, on the main thread, at set-up.
  virtual core::Result<void> install_menu() = 0;

  // Focuses the recording-settings window, creating it when it is not open.
  // Main thread.
  virtual core::Result<void> open_recording_window() = 0;

  // Restores and focuses the clips window of channel `index` ("clips<index>"),
  // creating it with `title` when it is not open; an open one keeps its title.
  // Any thread.
  virtual core::Result<void> open_clips_window(std::size_t index, const std::string& title) = 0;
};

}  // namespace tavrin::app

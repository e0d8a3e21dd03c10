// What the core needs of the desktop shell, the application handle: events to
// every window, the native menu and the recording-settings window. The Qt shell implements it; tests use the
// recording fake in tests/support/recording_shell.hpp.
#pragma once
#include "core/result.hpp"

#include <nlohmann/json_fwd.hpp>
#include <string_view>

namespace tavrin::app {

class Shell {
 public:
  virtual ~Shell() = default;

  // Sends a named event to every window; `payload_json` is its payload as
  // compact JSON text, members in the order the event defines. Returns false
  // when it could not be sent; callers ignore that and their change stands.
  // Called from any thread.
  virtual bool emit_text(std::string_view event, std::string_view payload_json) = 0;

  // Builds the native menu bar, installs it for the whole application and
  // installs its event handler. Called once, on the main thread, at set-up.
  virtual core::Result<void> install_menu() = 0;

  // Focuses the recording-settings window, creating it when it is not open.
  // Main thread.
  virtual core::Result<void> open_recording_window() = 0;

  // emit_text with `payload` written as compact JSON. Members keep the order
  // of the value: a plain nlohmann::json has its keys sorted.
  bool emit(std::string_view event, const nlohmann::ordered_json& payload);
};

}  // namespace tavrin::app

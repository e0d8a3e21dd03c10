// Start-up set-up: builds everything the program shares, in order, starts the
// background work and registers the shared state. Runs once, on the main
// thread, when the application starts running.
#pragma once
#include "app/app_handle.hpp"
#include "core/result.hpp"

#include <span>
#include <string>

namespace tavrin::app {

// `arguments` are the program's own, its path first. Fails only when the
// menu cannot be built or installed; a missing or bad desk.json or
// recording.json gives the defaults.
core::Result<void> setup_application(const AppHandle& app, std::span<const std::string> arguments);

}  // namespace tavrin::app

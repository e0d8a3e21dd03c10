// Assembles the desktop application and runs it until it exits.
#pragma once
#include "app/shell.hpp"
#include "core/result.hpp"
#include "shell/page_bridge.hpp"
#include "shell/qt_shell.hpp"
#include <functional>
namespace tavrin::shell {
struct Application {
  // Receives every application command a page calls.
  CommandHandler invoke_handler;
  // Runs once on the main thread after the main window exists, before any
  // page call is delivered. An error stops the application.
  std::function<core::Result<void>(app::Shell&)> setup;
  // A later launch's show and the exit event.
  ShellHooks hooks;
};
// Runs the event loop on the calling (main) thread; returns the process's
// exit code: the loop's, 0 when a running instance took this launch over, 1
// when one runs but could not take it over, or 101 when the start fails.
int run_application(int argc, char** argv, Application application);
}  // namespace tavrin::shell

// The running application as the core reaches it: the shell (events, windows,
// menu), the asynchronous runtime, the group that owns the application's
// tasks and the registry of the shared state. All four live until the process
// ends; the handle is copied freely.
#pragma once
#include "app/shell.hpp"
#include "app/state_registry.hpp"
#include "core/task_group.hpp"

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <memory>

namespace tavrin::core {
class Runtime;
}

namespace tavrin::app {

struct AppHandle {
  std::shared_ptr<Shell> shell;
  core::Runtime* runtime = nullptr;
  std::shared_ptr<StateRegistry> states;
  std::shared_ptr<core::TaskGroup> tasks = std::make_shared<core::TaskGroup>();

  // Starts `task` on the runtime as a member of the application's task group.
  void spawn(boost::asio::awaitable<void> task) const;
};

// The exit handling: every NDI recording is stopped first (each recording
// program finishes its file; the sessions bound the wait), then the shared
// state's own tasks (tally source, channel sessions) are ended, every task of the group is aborted and given `grace` to
// unwind, then the runtime stops. Called on the main thread; a second call
// does nothing.
void shut_down(const AppHandle& app, std::chrono::steady_clock::duration grace = std::chrono::seconds(2));

}  // namespace tavrin::app

// The running application as the core reaches it: the shell (events, windows,
// menu), the asynchronous runtime and the registry of the shared state. All
// three live until the process ends; the handle is copied freely.
#pragma once
#include "app/shell.hpp"
#include "app/state_registry.hpp"

#include <memory>

namespace tavrin::core {
class Runtime;
}

namespace tavrin::app {

struct AppHandle {
  std::shared_ptr<Shell> shell;
  core::Runtime* runtime = nullptr;
  std::shared_ptr<StateRegistry> states;
};

}  // namespace tavrin::app

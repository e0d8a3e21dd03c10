// An application handle for tests: a runtime, a recording shell, a state
// registry and the task group.
#pragma once
#include "app/app_handle.hpp"
#include "core/runtime.hpp"
#include "support/recording_shell.hpp"

#include <memory>

namespace tavrin::test {

struct TestApp {
  // The application's tasks and the state's own (tally source, channel
  // sessions) end before the runtime goes, as at exit.
  ~TestApp() { app::shut_down(handle()); }

  core::Runtime runtime{2, 2};
  std::shared_ptr<RecordingShell> shell = std::make_shared<RecordingShell>();
  std::shared_ptr<app::StateRegistry> states = std::make_shared<app::StateRegistry>();
  std::shared_ptr<core::TaskGroup> tasks = std::make_shared<core::TaskGroup>();

  app::AppHandle handle() { return {shell, &runtime, states, tasks}; }
};

}  // namespace tavrin::test

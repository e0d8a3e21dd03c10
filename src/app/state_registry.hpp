// Where set-up leaves the shared application state for commands and the
// shell's handlers to find. It holds at most one state, for good.
#pragma once
#include <memory>
#include <mutex>

namespace tavrin::app {

struct AppState;

class StateRegistry {
 public:
  // Registers `state`. When one is registered already it stays, `state` is
  // dropped and the result is false.
  bool put(std::shared_ptr<AppState> state);

  // The registered state; empty before set-up has registered it.
  std::shared_ptr<AppState> get() const;

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<AppState> state_;
};

}  // namespace tavrin::app

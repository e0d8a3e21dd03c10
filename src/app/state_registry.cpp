/*
 * A mutex guards one shared_ptr slot, where put fills it only while empty and get copies it out.
 */
#include "app/state_registry.hpp"

namespace tavrin::app {

bool StateRegistry::put(std::shared_ptr<AppState> state) {
  std::lock_guard lock(mutex_);
  if (state_) return false;
  state_ = std::move(state);
  return true;
}

std::shared_ptr<AppState> StateRegistry::get() const {
  std::lock_guard lock(mutex_);
  return state_;
}

}  // namespace tavrin::app

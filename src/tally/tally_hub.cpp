#include "tally/tally_hub.hpp"

namespace tavrin::tally {

TallyHub::TallyHub(TallyEmitter emit) : emit_(std::move(emit)), state_{"Off", {}, {}} {}

desk::TallyConfig TallyHub::config() const {
  std::lock_guard lock(mutex_);
  return config_;
}

TallySnapshot TallyHub::snapshot() const {
  std::lock_guard lock(mutex_);
  return state_;
}

}  // namespace tavrin::tally

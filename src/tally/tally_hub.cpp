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

void TallyHub::apply_tally_config(desk::TallyConfig config) {
  TallySnapshot published;
  {
    std::lock_guard lock(mutex_);
    if (applied_ && config == config_) return;
    applied_ = true;
    config_ = std::move(config);
    published = state_;
  }
  emit_(std::move(published));
}

}  // namespace tavrin::tally

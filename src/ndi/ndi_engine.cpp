#include "ndi/ndi_engine.hpp"

#include <algorithm>

namespace tavrin::ndi {

NdiEngine::NdiEngine(std::shared_ptr<core::EventSink> shell, std::chrono::steady_clock::time_point base)
    : shell_(std::move(shell)), base_(base) {}

bool NdiEngine::set_channel_source_lister(ChannelSourceLister lister) {
  std::lock_guard lock(mutex_);
  if (lister_) return false;
  lister_ = std::move(lister);
  return true;
}

ChannelSourceLister NdiEngine::channel_source_lister() const {
  std::lock_guard lock(mutex_);
  return lister_;
}

void NdiEngine::select_slot(std::size_t index) {
  selected_slot_.store(static_cast<std::uint8_t>(std::min<std::size_t>(index, 7)));
}

}  // namespace tavrin::ndi

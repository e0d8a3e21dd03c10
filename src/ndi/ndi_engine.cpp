#include "ndi/ndi_engine.hpp"

#include "ndi/ndi_log.hpp"

#include <algorithm>

namespace tavrin::ndi {

NdiEngine::NdiEngine(std::shared_ptr<core::EventSink> shell, std::chrono::steady_clock::time_point base,
                     NdiEngineOptions options)
    : shell_(std::move(shell)),
      base_(base),
      log_(options.log ? *options.log : shared_ndi_log()),
      runtime_(std::move(options.runtime_search), log_),
      finder_(log_, options.finder_timing) {}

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

core::Result<std::shared_ptr<const NdiRuntime>> load_ndi_runtime(NdiEngine& engine) {
  return engine.runtime_cache().load();
}

core::Result<std::vector<NdiSource>> ensure_finder_and_list_sources(NdiEngine& engine) {
  auto runtime = load_ndi_runtime(engine);
  if (!runtime) return core::fail(runtime.error());
  return engine.finder().ensure_started_and_list(std::move(*runtime));
}

}  // namespace tavrin::ndi

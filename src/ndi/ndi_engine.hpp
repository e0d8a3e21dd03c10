// The shared NDI state of the application: what the page and the recorder
// select, and how the engine learns the desk's channel sources.
#pragma once
#include "core/event_sink.hpp"
#include "ndi/channel_source.hpp"
#include "ndi/ndi_runtime.hpp"
#include "ndi/ndi_source.hpp"
#include "ndi/runtime_search.hpp"
#include "ndi/source_finder.hpp"

#include <atomic>
#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tavrin::ndi {

// Lists every desk channel's host, NDI source and enabled flag, in desk order.
using ChannelSourceLister = std::function<boost::asio::awaitable<std::vector<ChannelSourceEntry>>()>;

class NdiLog;

// Where the engine looks for the runtime, what it logs to and how its finder
// waits; the defaults are the program's own.
struct NdiEngineOptions {
  RuntimeSearch runtime_search = system_runtime_search();
  const NdiLog* log = nullptr;  // none: the log of the process
  FinderTiming finder_timing;
};

class NdiEngine {
 public:
  // No runtime loaded, no sources, no channel-source lister, slot 0 selected.
  // Every millisecond clock of NDI video counts from `base`.
  NdiEngine(std::shared_ptr<core::EventSink> shell, std::chrono::steady_clock::time_point base,
            NdiEngineOptions options = {});

  const NdiLog& log() const { return log_; }
  RuntimeCache& runtime_cache() { return runtime_; }
  SourceFinder& finder() { return finder_; }

  std::chrono::steady_clock::time_point base() const { return base_; }

  // The lister can be set once; false (and `lister` dropped) when one is set.
  bool set_channel_source_lister(ChannelSourceLister lister);
  // The lister; empty while none is set.
  ChannelSourceLister channel_source_lister() const;

  // Selects the slot `index`, at most 7.
  void select_slot(std::size_t index);
  std::uint8_t selected_slot() const { return selected_slot_.load(); }

 private:
  const std::shared_ptr<core::EventSink> shell_;
  const std::chrono::steady_clock::time_point base_;
  const NdiLog& log_;
  RuntimeCache runtime_;
  SourceFinder finder_;
  mutable std::mutex mutex_;
  ChannelSourceLister lister_;
  std::atomic<std::uint8_t> selected_slot_{0};
};

// The cached runtime, or a new load of it (blocking).
core::Result<std::shared_ptr<const NdiRuntime>> load_ndi_runtime(NdiEngine& engine);

// Loads the runtime, starts the finder on the first call and returns a copy of
// the source list, empty until the finder's first pass (blocking). The error
// is the runtime's or the system's text.
core::Result<std::vector<NdiSource>> ensure_finder_and_list_sources(NdiEngine& engine);

}  // namespace tavrin::ndi

// The shared NDI state of the application: the runtime, the finder, the clock
// every NDI millisecond counts from, the operator's view choices, the page's
// frame channel and the running set of preview receivers.
#pragma once
#include "core/event_sink.hpp"
#include "core/page_channel.hpp"
#include "core/task_group.hpp"
#include "core/wake_signal.hpp"
#include "ndi/channel_source.hpp"
#include "ndi/ndi_runtime.hpp"
#include "ndi/ndi_source.hpp"
#include "ndi/ndi_timing.hpp"
#include "ndi/page_link.hpp"
#include "ndi/runtime_search.hpp"
#include "ndi/source_finder.hpp"
#include "ndi/thread_starter.hpp"
#include "platform/named_thread.hpp"

#include <atomic>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tavrin::ndi {

// Lists every desk channel's host, NDI source and enabled flag, in desk order.
using ChannelSourceLister = std::function<boost::asio::awaitable<std::vector<ChannelSourceEntry>>()>;

// The stop flag of one set of preview receivers and their status task.
using ReceiverSetFlag = std::atomic<bool>;

class NdiLog;

// Where the engine looks for the runtime, what it logs to, how its finder
// waits, where the page's frame messages go, how it starts threads and how
// the status task keeps time; the
// defaults are the program's own.
struct NdiEngineOptions {
  RuntimeSearch runtime_search = system_runtime_search();
  const NdiLog* log = nullptr;  // none: the log of the process
  FinderTiming finder_timing;
  std::shared_ptr<core::PageChannelSink> page_channels;  // none: every message is refused
  ThreadStarter start_thread = system_thread_starter();
  StatusTiming status_timing;
};

class NdiEngine {
 public:
  // No runtime loaded, no sources, no channel-source lister, slot 0 selected,
  // big-picture layout, no peaking, no preview running. Every millisecond
  // clock of NDI video counts from `base`.
  NdiEngine(std::shared_ptr<core::EventSink> shell, std::chrono::steady_clock::time_point base,
            NdiEngineOptions options = {});
  // Stops a running preview set and joins its threads.
  ~NdiEngine();
  NdiEngine(const NdiEngine&) = delete;
  NdiEngine& operator=(const NdiEngine&) = delete;

  const NdiLog& log() const { return log_; }
  RuntimeCache& runtime_cache() { return runtime_; }
  SourceFinder& finder() { return finder_; }
  core::EventSink& shell() const { return *shell_; }
  const ThreadStarter& start_thread() const { return start_thread_; }
  const StatusTiming& status_timing() const { return status_timing_; }

  std::chrono::steady_clock::time_point base() const { return base_; }
  // Milliseconds from the base instant to `now` (0 before it).
  std::uint64_t millis_since_base(std::chrono::steady_clock::time_point now) const;

  // The lister can be set once; false (and `lister` dropped) when one is set.
  bool set_channel_source_lister(ChannelSourceLister lister);
  // The lister; empty while none is set.
  ChannelSourceLister channel_source_lister() const;

  // Where the status task of a preview set runs: the application's task
  // group on `executor`. Until it is given, no status task is started.
  void set_task_group(std::shared_ptr<core::TaskGroup> tasks, boost::asio::any_io_executor executor);

  std::uint8_t selected_slot() const { return selected_slot_.load(); }
  std::uint8_t layout() const { return layout_.load(); }
  // The thumbnail slot the big picture stands in for; 8 = none.
  std::uint8_t covered_slot() const { return covered_slot_.load(); }
  void set_covered_slot(std::uint8_t slot) { covered_slot_.store(slot); }

  const std::shared_ptr<PageLink>& page_link() const { return page_link_; }
  const std::shared_ptr<std::atomic<std::uint8_t>>& peaking() const { return peaking_; }
  const std::shared_ptr<std::atomic<bool>>& grid() const { return grid_; }
  core::WakeSignal& wake_signal() { return wake_; }

  // One running set: its flag and its nine receiver threads.
  struct PreviewSet {
    std::shared_ptr<ReceiverSetFlag> flag;
    std::vector<platform::NamedThread> receivers;
  };

 private:
  friend void set_ndi_selection(NdiEngine& engine, std::size_t index);
  friend void set_ndi_layout(NdiEngine& engine, std::uint8_t layout);
  friend core::Result<void> start_ndi_preview(const std::shared_ptr<NdiEngine>& engine, std::size_t selected,
                                              core::PageChannelId channel);
  friend void end_ndi_preview(NdiEngine& engine);
  friend void stop_ndi_preview(NdiEngine& engine);

  const std::shared_ptr<core::EventSink> shell_;
  const std::chrono::steady_clock::time_point base_;
  const NdiLog& log_;
  const ThreadStarter start_thread_;
  const StatusTiming status_timing_;
  RuntimeCache runtime_;
  SourceFinder finder_;
  mutable std::mutex mutex_;
  ChannelSourceLister lister_;
  std::shared_ptr<core::TaskGroup> tasks_;
  boost::asio::any_io_executor executor_;
  std::atomic<std::uint8_t> selected_slot_{0};
  std::atomic<std::uint8_t> covered_slot_{8};
  std::atomic<std::uint8_t> layout_{0};
  const std::shared_ptr<std::atomic<std::uint8_t>> peaking_ = std::make_shared<std::atomic<std::uint8_t>>(0);
  const std::shared_ptr<std::atomic<bool>> grid_ = std::make_shared<std::atomic<bool>>(false);
  const std::shared_ptr<PageLink> page_link_;
  core::WakeSignal wake_;
  std::mutex set_mutex_;
  std::optional<PreviewSet> running_;
};

// The cached runtime, or a new load of it (blocking).
core::Result<std::shared_ptr<const NdiRuntime>> load_ndi_runtime(NdiEngine& engine);

// Loads the runtime, starts the finder on the first call and returns a copy of
// the source list, empty until the finder's first pass (blocking). The error
// is the runtime's or the system's text.
core::Result<std::vector<NdiSource>> ensure_finder_and_list_sources(NdiEngine& engine);

// Ends the status task's wait early; stores one permit when it is not waiting.
void wake_ndi_status(NdiEngine& engine);

// Selects the camera `index` (at most 7) for the big picture and wakes the
// status task.
void set_ndi_selection(NdiEngine& engine, std::size_t index);

// Stores the layout (at most 2; logged when it changed), sets the grid flag
// for the 2x2 layouts and wakes the status task.
void set_ndi_layout(NdiEngine& engine, std::uint8_t layout);

// Stores the focus-peaking level, at most 3.
void set_ndi_peaking(NdiEngine& engine, std::uint8_t level);

// The page's heartbeat: now.
void note_ndi_page_alive(NdiEngine& engine);

}  // namespace tavrin::ndi

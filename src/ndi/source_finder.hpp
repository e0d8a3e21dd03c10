// The NDI source finder: one thread, "ndi-find", that keeps the list of the
// sources this computer can see and the address history of their names.
#pragma once
#include "core/result.hpp"
#include "ndi/address_history.hpp"
#include "ndi/ndi_runtime.hpp"
#include "ndi/ndi_source.hpp"
#include "ndi/thread_starter.hpp"
#include "platform/named_thread.hpp"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin::ndi {

class NdiLog;

struct FinderTiming {
  // The longest wait for the runtime to report a change between two passes.
  std::chrono::milliseconds pass_wait{2000};
};

// What one pass keeps of what the network announces.
struct FinderLimits {
  std::size_t max_sources = 512;
  std::size_t max_text_bytes = 256;  // of a name or an address
  std::size_t max_history_names = 512;
};

class SourceFinder {
 public:
  SourceFinder(const NdiLog& log, FinderTiming timing = {}, FinderLimits limits = {},
               ThreadStarter start_thread = system_thread_starter());
  // Stops the thread after its current wait and joins it.
  ~SourceFinder();
  SourceFinder(const SourceFinder&) = delete;
  SourceFinder& operator=(const SourceFinder&) = delete;

  // Starts the thread on the first call (a start that failed is tried again
  // by the next call) and returns a copy of the list, empty until the first
  // pass. The error is the system's, when the thread cannot be started.
  core::Result<std::vector<NdiSource>> ensure_started_and_list(std::shared_ptr<const NdiRuntime> runtime);

  // A copy of the last pass's list.
  std::vector<NdiSource> sources() const;

  const AddressHistory& address_history() const { return history_; }

 private:
  void run(const NdiRuntime& runtime);
  // One pass's list as the runtime gives it, checked against the limits.
  std::vector<NdiSource> take_sources(const NdiRuntime& runtime, lib::FindInstance finder);

  const NdiLog& log_;
  const FinderTiming timing_;
  const FinderLimits limits_;
  const ThreadStarter start_thread_;
  std::atomic<bool> started_{false};
  std::atomic<bool> stopping_{false};
  mutable std::mutex sources_mutex_;
  std::vector<NdiSource> sources_;
  AddressHistory history_;
  std::mutex thread_mutex_;
  platform::NamedThread thread_;
  // Only the finder thread touches these.
  std::vector<std::string> logged_labels_;
  std::pair<std::size_t, std::size_t> logged_left_out_{0, 0};
  std::pair<std::size_t, std::size_t> left_out_{0, 0};
};

}  // namespace tavrin::ndi

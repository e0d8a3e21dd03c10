/*
 * Sends a run's log lines to its log and measures signal times from the engine's base instant.
 */
#include "ndi/record/recording_run.hpp"

#include "ndi/ndi_log.hpp"

namespace tavrin::ndi {

void write_run_log(const RecordingRun& run, std::string_view text) {
  (run.log ? *run.log : shared_ndi_log()).append(text);
}

std::uint64_t signal_time_now(const RecordingRun& run) {
  const auto now = std::chrono::steady_clock::now();
  if (now < run.base) return 1;
  // Example: 250.7 ms after base truncates to 250 and returns 251.
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - run.base).count()) + 1;
}

}  // namespace tavrin::ndi

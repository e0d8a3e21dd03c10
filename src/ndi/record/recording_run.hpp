// The shared records of one recording run: the run itself, one session per
// armed camera, and what the recorder keeps of a run while it lasts.
#pragma once
#include "ndi/receiver_stats.hpp"
#include "ndi/recording_config.hpp"
#include "ndi/source_slot.hpp"
#include "platform/named_thread.hpp"

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::ndi {

class NdiLog;

inline constexpr std::size_t kRecordingCameras = 8;

// Read by the session threads, the watch task and the status builder.
struct RecordingRun {
  std::string stamp;  // local start time, "%Y-%m-%d %H.%M.%S"; every file begins with it
  std::filesystem::path folder_a;
  std::optional<std::filesystem::path> folder_b;
  std::chrono::steady_clock::time_point start;
  std::chrono::steady_clock::time_point base;  // the NDI engine's: signal times count from it
  std::atomic<std::uint64_t> folder_generation{0};  // one more at every folder switch
  std::uint32_t frame_rate = 25;
  std::uint32_t split_minutes = 0;  // 0: no split
  RecordFormat format = RecordFormat::NdiPassthrough;
  std::atomic<std::uint8_t> active_folder{0};  // 0: A, 1: B
  const NdiLog* log = nullptr;                   // where the sessions write their lines

  // The folder being written to, if the run has it.
  std::optional<std::filesystem::path> active_path() const {
    if (active_folder.load() == 0) return folder_a;
    return folder_b;
  }
};

// One armed camera of a run.
class RecorderSession {
 public:
  RecorderSession(std::string label, std::size_t index) : label(std::move(label)), index(index) {}

  const std::string label;  // the camera's file label
  SourceSlot source_slot;   // filled by the watch task
  ReceiverStats stats;      // source name, last-signal time, width, height, fps
  const std::size_t index;  // camera index, 0 to 7
  std::atomic<std::uint32_t> part{0};
  std::atomic<std::uint32_t> dropped{0};  // the recording program reports none
  std::atomic<bool> audio{false};
  std::chrono::milliseconds signal_timeout{6000};

  std::string error() const {
    std::lock_guard lock(error_mutex_);
    return error_;
  }
  void set_error(std::string text) {
    std::lock_guard lock(error_mutex_);
    error_ = std::move(text);
  }
  // The file written now; empty before the first.
  std::filesystem::path file() const {
    std::lock_guard lock(file_mutex_);
    return file_;
  }
  void set_file(std::filesystem::path path) {
    std::lock_guard lock(file_mutex_);
    file_ = std::move(path);
  }

 private:
  mutable std::mutex error_mutex_;
  std::string error_;
  mutable std::mutex file_mutex_;
  std::filesystem::path file_;
};

// Writes `text` to the run's log (the process's log when it names none).
void write_run_log(const RecordingRun& run, std::string_view text);

// Milliseconds from the run's base instant to now, plus one (1 when now lies
// before it): 0 stays "no signal".
std::uint64_t signal_time_now(const RecordingRun& run);

using RecordingSessions = std::array<std::shared_ptr<RecorderSession>, kRecordingCameras>;

// What the recorder's run slot holds while a run lasts.
struct ActiveRun {
  RecordingSessions sessions;                    // by camera index; empty for cameras not recorded
  std::vector<platform::NamedThread> threads;    // the session threads, in start order
  std::shared_ptr<std::atomic<bool>> stop;       // set once, by the stop
  std::shared_ptr<RecordingRun> run;
};

}  // namespace tavrin::ndi

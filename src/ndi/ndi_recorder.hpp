// The NDI recorder: the recording settings and where they are kept, the
// recording run while one lasts, and the last start's error. Nothing records
// at first.
#pragma once
#include "core/event_sink.hpp"
#include "core/result.hpp"
#include "core/task_group.hpp"
#include "ndi/ndi_engine.hpp"
#include "ndi/record/recording_run.hpp"
#include "ndi/record/recording_session.hpp"
#include "ndi/record/recording_start.hpp"
#include "ndi/recording_config.hpp"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tavrin::ndi {

// Tells the control port that the desk message may have changed.
using DeskNotice = std::function<void()>;

// The bytes the user may still write in a folder; the error is the system's.
using FreeSpaceQuery = std::function<core::Result<std::uint64_t>(const std::filesystem::path&)>;

struct RecorderOptions {
  FreeSpaceQuery free_space;  // empty: the file system's own answer
  RecorderProgramSearch program_search;
  RecordingTiming timing;
  // Where a run's watch task runs: the application's task group and runtime.
  std::shared_ptr<core::TaskGroup> tasks;
  boost::asio::any_io_executor executor;
};

class NdiRecorder : public std::enable_shared_from_this<NdiRecorder> {
 public:
  // `settings_path` absent: the settings are never written. `unreadable` is
  // why start-up could not read the file there; that file is kept beside it
  // as "recording.json.unreadable" (or "recording.json.unreadable.1" and so
  // on when earlier runs kept copies) before the first write replaces it.
  NdiRecorder(std::shared_ptr<core::EventSink> shell, std::optional<std::filesystem::path> settings_path,
              std::shared_ptr<NdiEngine> engine, DeskNotice desk_notice, RecordingConfig settings,
              std::optional<std::string> unreadable = std::nullopt, RecorderOptions options = {});
  // A run still in the slot is told to stop; its sessions are waited for.
  ~NdiRecorder();
  NdiRecorder(const NdiRecorder&) = delete;
  NdiRecorder& operator=(const NdiRecorder&) = delete;

  const std::optional<std::filesystem::path>& settings_path() const { return settings_path_; }

  // A copy of the stored settings.
  RecordingConfig snapshot_settings() const;

  // Applies `edit` to the stored settings, sanitises and stores them, all
  // under the settings lock; returns what was stored.
  RecordingConfig change_settings(const std::function<void(RecordingConfig&)>& edit);

  // Blocking: writes the stored settings, as they are when the file lock is
  // taken, as the whole content of the settings file, creating its folder
  // first (nothing without a settings path). A failure is the system's text,
  // or why the unreadable file could not be kept; the next save tries again.
  core::Result<void> save_settings_file();

  NdiEngine& engine() const { return *engine_; }
  core::EventSink& shell() const { return *shell_; }
  // Tells the control port that the desk message may have changed.
  void notify_desk_change() const { desk_notice_(); }
  core::Result<std::uint64_t> free_space(const std::filesystem::path& folder) const { return free_space_(folder); }
  const RecorderProgramSearch& program_search() const { return program_search_; }
  const RecordingTiming& timing() const { return timing_; }
  // Starts `task` in the application's task group; without one, nothing runs.
  void spawn(boost::asio::awaitable<void> task) const;

  // The run slot, held under the run lock for as long as the value lives.
  struct LockedRun {
    std::unique_lock<std::mutex> lock;
    std::optional<ActiveRun>& slot;
  };
  LockedRun lock_run() { return {std::unique_lock(run_mutex_), run_}; }

  std::string last_start_error() const;
  void set_last_start_error(std::string text);

 private:
  const std::shared_ptr<core::EventSink> shell_;
  const std::optional<std::filesystem::path> settings_path_;
  const std::shared_ptr<NdiEngine> engine_;
  const DeskNotice desk_notice_;
  mutable std::mutex settings_mutex_;
  RecordingConfig settings_;
  std::mutex file_mutex_;
  std::optional<std::string> unreadable_;
  const FreeSpaceQuery free_space_;
  const RecorderProgramSearch program_search_;
  const RecordingTiming timing_;
  const std::shared_ptr<core::TaskGroup> tasks_;
  const boost::asio::any_io_executor executor_;
  std::mutex run_mutex_;
  std::optional<ActiveRun> run_;
  mutable std::mutex error_mutex_;
  std::string last_start_error_;
};

// True while a run is in the slot.
bool is_ndi_recording_running(NdiRecorder& recorder);

// True while a run is in the slot and camera `index` is armed in the
// recording settings (an index past the armed list is not).
bool is_armed_in_ndi_recording(NdiRecorder& recorder, std::size_t index);

}  // namespace tavrin::ndi

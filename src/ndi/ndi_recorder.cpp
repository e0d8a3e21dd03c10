/*
 * Holds the recorder's state behind four separate locks: the settings, the settings file, the run
 * slot and the last start error. Edits go through change_settings, which sanitises an edited copy
 * before storing it. save_settings_file writes whatever is stored at the moment it holds the file
 * lock. The run slot is reached only through lock_run, whose lock lasts as long as the returned
 * value; the two free functions at the end read the slot through it.
 */
#include "ndi/ndi_recorder.hpp"

#include "platform/disk_space.hpp"
#include "platform/settings_file.hpp"


namespace tavrin::ndi {
namespace {

namespace fs = std::filesystem;

// Owner read and write, group and others read only (0644).
constexpr auto kFileMode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                           fs::perms::others_read;

}  // namespace

NdiRecorder::NdiRecorder(std::shared_ptr<core::EventSink> shell, std::optional<fs::path> settings_path,
                         std::shared_ptr<NdiEngine> engine, DeskNotice desk_notice, RecordingConfig settings,
                         std::optional<std::string> unreadable, RecorderOptions options)
    : shell_(std::move(shell)),
      settings_path_(std::move(settings_path)),
      engine_(std::move(engine)),
      desk_notice_(std::move(desk_notice)),
      settings_(std::move(settings)),
      unreadable_(std::move(unreadable)),
      free_space_(options.free_space ? std::move(options.free_space) : FreeSpaceQuery(platform::free_bytes_available)),
      program_search_(std::move(options.program_search)),
      timing_(options.timing),
      tasks_(std::move(options.tasks)),
      executor_(std::move(options.executor)) {}

NdiRecorder::~NdiRecorder() {
  // Only the run's stop flag is set here; the run stays in the slot.
  if (run_) run_->stop->store(true);
}

RecordingConfig NdiRecorder::snapshot_settings() const {
  std::lock_guard lock(settings_mutex_);
  return settings_;
}

RecordingConfig NdiRecorder::change_settings(const std::function<void(RecordingConfig&)>& edit) {
  std::lock_guard lock(settings_mutex_);
  // The edit works on a copy, so an edit that throws leaves the stored settings as they were.
  RecordingConfig changed = settings_;
  edit(changed);
  settings_ = sanitize_recording_config(std::move(changed));
  return settings_;
}

core::Result<void> NdiRecorder::save_settings_file() {
  if (!settings_path_) return {};
  std::lock_guard lock(file_mutex_);
  // What is stored now: a change stored after an earlier one is never
  // overwritten by that one's older copy.
  const RecordingConfig settings = snapshot_settings();
  return platform::save_settings_file(*settings_path_, unreadable_, serialize_recording_file(settings), kFileMode);
}

void NdiRecorder::spawn(boost::asio::awaitable<void> task) const {
  if (tasks_ && executor_) tasks_->spawn(executor_, std::move(task));
}

std::string NdiRecorder::last_start_error() const {
  std::lock_guard lock(error_mutex_);
  return last_start_error_;
}

void NdiRecorder::set_last_start_error(std::string text) {
  std::lock_guard lock(error_mutex_);
  last_start_error_ = std::move(text);
}

// The temporary LockedRun holds the run lock only until this expression ends.
bool is_ndi_recording_running(NdiRecorder& recorder) { return recorder.lock_run().slot.has_value(); }

bool is_armed_in_ndi_recording(NdiRecorder& recorder, std::size_t index) {
  if (!is_ndi_recording_running(recorder)) return false;
  // The settings are read after the run lock from the check above has been released, under the
  // settings lock alone.
  const auto armed = recorder.snapshot_settings().armed;
  return index < armed.size() && armed[index];
}

}  // namespace tavrin::ndi

#include "ndi/ndi_recorder.hpp"

#include "platform/settings_file.hpp"

#include <cstdio>

namespace tavrin::ndi {
namespace {

namespace fs = std::filesystem;

constexpr auto kFileMode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                           fs::perms::others_read;

void report(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

}  // namespace

NdiRecorder::NdiRecorder(std::shared_ptr<core::EventSink> shell, std::optional<fs::path> settings_path,
                         std::shared_ptr<NdiEngine> engine, DeskNotice desk_notice, RecordingConfig settings,
                         std::optional<std::string> unreadable)
    : shell_(std::move(shell)),
      settings_path_(std::move(settings_path)),
      engine_(std::move(engine)),
      desk_notice_(std::move(desk_notice)),
      settings_(std::move(settings)),
      unreadable_(std::move(unreadable)) {}

RecordingConfig NdiRecorder::snapshot_settings() const {
  std::lock_guard lock(settings_mutex_);
  return settings_;
}

void NdiRecorder::write_settings_file(const RecordingConfig& settings) {
  if (!settings_path_) return;
  std::lock_guard lock(file_mutex_);
  if (auto saved = platform::save_settings_file(*settings_path_, unreadable_, serialize_recording_file(settings), kFileMode);
      !saved)
    report("recording.json: the recording settings were not saved: " + saved.error());
}

}  // namespace tavrin::ndi

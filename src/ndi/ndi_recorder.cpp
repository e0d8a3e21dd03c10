#include "ndi/ndi_recorder.hpp"

#include "platform/file_replace.hpp"
#include "platform/unreadable_file.hpp"

#include <cstdio>

namespace tavrin::ndi {
namespace {

namespace fs = std::filesystem;

constexpr auto kFileMode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                           fs::perms::others_read;
constexpr auto kFolderMode = fs::perms::owner_all;

void report(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

}  // namespace

NdiRecorder::NdiRecorder(std::shared_ptr<app::Shell> shell, std::optional<fs::path> settings_path,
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
  const fs::path& path = *settings_path_;
  if (auto made = platform::create_folders(path.parent_path(), kFolderMode); !made)
    return report("recording.json: the recording settings were not saved: " + made.error());
  if (unreadable_) {
    // Keep the file start-up could not read before anything replaces it.
    if (auto kept = platform::keep_unreadable_file(path, *unreadable_); !kept)
      return report("recording.json: the recording settings were not saved: the unreadable recording.json "
                    "could not be kept (" + kept.error() + ")");
    unreadable_.reset();
  }
  if (auto written =
          platform::replace_file(path, platform::with_suffix(path, ".saving"), serialize_recording_file(settings), kFileMode);
      !written)
    report("recording.json: the recording settings were not saved: " + written.error());
}

}  // namespace tavrin::ndi

// The NDI recorder: the recording settings and where they are kept. Nothing
// records at first.
#pragma once
#include "core/event_sink.hpp"
#include "ndi/ndi_engine.hpp"
#include "ndi/recording_config.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tavrin::ndi {

// Tells the control port that the desk message may have changed.
using DeskNotice = std::function<void()>;

class NdiRecorder {
 public:
  // `settings_path` absent: the settings are never written. `unreadable` is
  // why start-up could not read the file there; that file is kept beside it
  // as "recording.json.unreadable" before the first write replaces it.
  NdiRecorder(std::shared_ptr<core::EventSink> shell, std::optional<std::filesystem::path> settings_path,
              std::shared_ptr<NdiEngine> engine, DeskNotice desk_notice, RecordingConfig settings,
              std::optional<std::string> unreadable = std::nullopt);

  const std::optional<std::filesystem::path>& settings_path() const { return settings_path_; }

  // A copy of the stored settings.
  RecordingConfig snapshot_settings() const;

  // Blocking: writes `settings` as the whole content of the settings file,
  // creating its folder first. Failures are reported on standard error only.
  void write_settings_file(const RecordingConfig& settings);

 private:
  const std::shared_ptr<core::EventSink> shell_;
  const std::optional<std::filesystem::path> settings_path_;
  const std::shared_ptr<NdiEngine> engine_;
  const DeskNotice desk_notice_;
  mutable std::mutex settings_mutex_;
  RecordingConfig settings_;
  std::mutex file_mutex_;
  std::optional<std::string> unreadable_;
};

}  // namespace tavrin::ndi

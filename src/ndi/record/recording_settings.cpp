#include "ndi/record/recording_settings.hpp"

#include "ndi/ndi_recorder.hpp"
#include "ndi/record/recording_status.hpp"

namespace tavrin::ndi {
namespace {

// Publishes the stored settings ("rec-config") and the status built from
// them, and again as long as what was published is no longer what is stored.
// Every change publishes after its store, so of changes made at once the last
// publication is always of the settings stored last, whichever change makes
// it and in whatever order they reach this point.
void publish_stored_settings(NdiRecorder& recorder) {
  RecordingConfig published;
  do {
    published = recorder.snapshot_settings();
    recorder.shell().emit_text("rec-config", serialize_recording_config(published));
    emit_recording_status(recorder.shell(), build_recording_status(recorder));
  } while (recorder.snapshot_settings() != published);
}

// Applies `edit` to the stored settings unless a run lasts, then writes and
// publishes them.
template <typename Edit>
core::Result<RecordingConfig> change_settings(NdiRecorder& recorder, Edit edit) {
  RecordingConfig stored;
  {
    // Held from the check to the store: a start, which takes the settings
    // under the same lock, runs on them either before the change or after it.
    auto locked = recorder.lock_run();
    if (locked.slot) return core::fail(kStopRecordingFirst);
    stored = recorder.change_settings(edit);
  }
  const auto saved = recorder.save_settings_file();
  publish_stored_settings(recorder);
  recorder.notify_desk_change();
  // The settings are in use all the same, until the application ends.
  if (!saved) return core::fail("Could not save the recording settings: " + saved.error());
  return stored;
}

}  // namespace

core::Result<RecordingConfig> set_recording_config(NdiRecorder& recorder, RecordingConfig config) {
  return change_settings(recorder, [&](RecordingConfig& settings) { settings = std::move(config); });
}

core::Result<RecordingConfig> set_recording_armed(NdiRecorder& recorder, std::size_t index, bool armed) {
  return change_settings(recorder, [&](RecordingConfig& settings) {
    settings.armed.resize(kRecordingCameras, false);
    settings.armed[index] = armed;
  });
}

}  // namespace tavrin::ndi

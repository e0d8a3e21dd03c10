// Changes to the recording settings: refused while recording, otherwise
// stored, written to "recording.json" and published.
#pragma once
#include "core/result.hpp"
#include "ndi/recording_config.hpp"

#include <cstddef>

namespace tavrin::ndi {

class NdiRecorder;

inline constexpr const char* kStopRecordingFirst = "Stop recording before changing the recording settings.";

// Stores `config` sanitised, publishes it and returns what was stored. When
// "recording.json" could not be written the settings are stored and published
// all the same, and the failure says why.
core::Result<RecordingConfig> set_recording_config(NdiRecorder& recorder, RecordingConfig config);

// Sets camera `index`'s arm flag (index below 8) in the stored settings, in
// one step, so that concurrent changes of other flags are kept.
core::Result<RecordingConfig> set_recording_armed(NdiRecorder& recorder, std::size_t index, bool armed);

}  // namespace tavrin::ndi

// What keeps a recording run going and what ends it: the watch task hands
// each session its camera's source, moves the run to the other folder when
// the active one is nearly full and publishes the status; the stop tells
// every session to finish and waits for them.
#pragma once
#include "ndi/record/recording_run.hpp"

#include <atomic>
#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <memory>

namespace tavrin::ndi {

class NdiRecorder;

// Below this many free bytes a folder is nearly full.
inline constexpr std::uint64_t kNearlyFullBytes = 2'000'000'000;

// Moves the run to its other folder, when it has one, if the active folder
// is nearly full and the other is not; both folders must answer. Whether it
// moved.
bool switch_folder_if_nearly_full(const NdiRecorder& recorder, RecordingRun& run);

// Runs until it sees `stop`: every cycle the sources, every tenth the
// folders, every second the status.
boost::asio::awaitable<void> run_recording_watch(RecordingSessions sessions, std::shared_ptr<NdiRecorder> recorder,
                                                 std::shared_ptr<const std::atomic<bool>> stop,
                                                 std::shared_ptr<RecordingRun> run);

// Takes the run out of the recorder, lets every session finish its files and
// waits for them (blocking); then emits the status and tells the control
// port. Without a run: nothing.
void stop_all_recordings(NdiRecorder& recorder);

}  // namespace tavrin::ndi

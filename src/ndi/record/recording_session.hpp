// The session thread of one armed camera: it runs NDI's recording program on
// the camera's source, one instance per file, starts it again when it ends on
// its own, rolls over to a new file (new instance first, old one told to quit
// once the new one writes) and at the stop lets every instance finish.
#pragma once
#include "ndi/record/recorder_process.hpp"
#include "ndi/record/recording_run.hpp"

#include <atomic>
#include <chrono>
#include <filesystem>

namespace tavrin::ndi {

struct RecordingTiming {
  std::chrono::milliseconds cycle{100};
  std::chrono::milliseconds restart_after{2000};  // an instance that ended on its own
  std::chrono::milliseconds retry_after{5000};    // a start that failed
  std::chrono::milliseconds quit_limit{10000};    // from the quit request to the forced end
  std::chrono::milliseconds wind_down_poll{50};
  std::chrono::milliseconds split_minute{60000};  // one minute of the split period
  std::chrono::milliseconds watch_cycle{500};     // the watch task's
};

// The body of the thread "rec-{index}". Returns once `stop` has been seen and
// every instance has been reaped.
void run_recording_session(const std::filesystem::path& program, std::shared_ptr<RecorderSession> session,
                           std::shared_ptr<RecordingRun> run, std::shared_ptr<const std::atomic<bool>> stop,
                           RecordingTiming timing = {});

// Applies one message of `recorder` to the session: statistics, file, part,
// audio, error and the log lines of the program's progress.
void handle_recorder_message(RecorderSession& session, const RecordingRun& run, const RecorderProcess& recorder,
                             const RecorderMessage& message);

}  // namespace tavrin::ndi

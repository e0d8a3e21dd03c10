// What each message of the recording program changes in its session.
#include "ndi/record/recording_session.hpp"

#include <string>

namespace tavrin::ndi {
namespace {

// Visitor for std::visit: one operator per message type, each applied to the session; the
// references live only for the visit.
struct Apply {
  RecorderSession& session;
  const RecordingRun& run;
  const RecorderProcess& recorder;

  void log(const std::string& text) const {
    write_run_log(run, "record " + std::to_string(session.index + 1) + ": " + text);
  }

  void operator()(const RecordStarted& started) const {
    // The program's own filename is preferred; the file this process was started for fills in when
    // it gives none.
    const std::string file = started.filename.empty() ? recorder.file.string() : started.filename;
    log("recorder writing " + file + " (" + std::to_string(started.width) + "x" + std::to_string(started.height) +
        " at " + std::to_string(started.frame_rate_n) + "/" + std::to_string(started.frame_rate_d) + ")");
    session.stats.width = started.width;
    session.stats.height = started.height;
    if (started.frame_rate_d != 0) {
      // Halves away from zero; never above the numerator, so within 32 bits.
      const std::uint64_t n = started.frame_rate_n;
      const std::uint64_t d = started.frame_rate_d;
      // For 30000/1001: (60000 + 1001) / 2002 = 30; for 60000/1001 it gives 60. A zero denominator
      // leaves the previous fps in place.
      session.stats.fps = static_cast<std::uint32_t>((2 * n + d) / (2 * d));
    }
    session.stats.last_frame = signal_time_now(run);
    session.set_file(recorder.file);
    session.part = recorder.part;
    // A start clears any error reported by an earlier run of the recorder.
    session.set_error({});
  }
  void operator()(const RecordingProgress& progress) const {
    // Each progress tag counts as a sign of signal; audio, once seen, stays true for the session.
    session.stats.last_frame = signal_time_now(run);
    if (progress.audio) session.audio = true;
  }
  void operator()(const RecordStopped& stopped) const {
    log("recorder finished " + recorder.file.string() + " — " + std::to_string(stopped.frames) + " frames");
  }
  void operator()(const RecordError& error) const {
    log("recorder error: " + error.text);
    session.set_error(error.text);
  }
  void operator()(const RecordWarning& warning) const {
    log("recorder warning: " + warning.text);
  }
};

}  // namespace

void handle_recorder_message(RecorderSession& session, const RecordingRun& run, const RecorderProcess& recorder,
                             const RecorderMessage& message) {
  std::visit(Apply{session, run, recorder}, message);
}

}  // namespace tavrin::ndi

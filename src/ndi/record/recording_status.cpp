/*
 * Builds a snapshot of the recorder's state and turns it into compact JSON for the shell.
 * build_recording_status takes the run and its sessions under the run lock. Outside the lock it
 * reads each session's stats, file size and the folders' free space into a RecordingStatus.
 * Without a run it reports only the arm flags and the free space of the configured folders.
 * serialize_recording_status writes that record with the channels as an ordered array, and
 * emit_recording_status sends it as a "rec-status" event.
 */
#include "ndi/record/recording_status.hpp"

#include "core/event_sink.hpp"
#include "core/json_writer.hpp"
#include "core/unicode.hpp"
#include "ndi/ndi_recorder.hpp"

#include <chrono>
#include <system_error>

namespace tavrin::ndi {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The result is clamped to 0 when now is earlier than base, so the unsigned value cannot wrap; a
// base at 5 s and now at 7.25 s give 2250.
std::uint64_t millis_since(Clock::time_point base, Clock::time_point now) {
  if (now < base) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - base).count());
}

// The state of a camera with a session, by the first rule that holds.
std::string session_state(const std::string& error, const std::string& source, std::uint64_t last_signal,
                          std::uint64_t now, std::chrono::milliseconds timeout) {
  if (!error.empty()) return "error";
  if (source.empty()) return "no source";
  // The age saturates at 0 if last_signal is ahead of now. With a 3000 ms timeout and a last frame
  // at 10000, now at 12500 gives age 2500 and "recording". Now at 13000 gives 3000, which is not
  // below the timeout, so the state is "no signal".
  const std::uint64_t age = now > last_signal ? now - last_signal : 0;
  // A last_signal of 0 is taken as no frame yet, whatever now is.
  if (last_signal != 0 && age < static_cast<std::uint64_t>(timeout.count())) return "recording";
  return "no signal";
}

RecordingChannelStatus session_status(const RecorderSession& session, std::uint64_t now) {
  RecordingChannelStatus status;
  // Any camera that has a session counts as armed.
  status.armed = true;
  status.source = session.stats.source();
  status.width = session.stats.width;
  status.height = session.stats.height;
  status.fps = session.stats.fps;
  const std::uint64_t last_signal = session.stats.last_frame;
  status.error = session.error();
  const fs::path file = session.file();
  status.file = core::decode_utf8_lossy(file.filename().string());
  std::error_code error;
  // An empty path or a failed size query gives 0 bytes. The error_code overload reports failure
  // instead of throwing and then returns -1 cast to unsigned, which is why the error, not size,
  // decides the byte count.
  const auto size = file.empty() ? 0 : fs::file_size(file, error);
  status.bytes = error ? 0 : size;
  status.part = session.part;
  status.dropped = session.dropped;
  status.audio = session.audio;
  // The state is derived last because it reads the error and source copied above.
  status.state = session_state(status.error, status.source, last_signal, now, session.signal_timeout);
  return status;
}

std::optional<std::uint64_t> free_space(const NdiRecorder& recorder, const std::optional<fs::path>& folder) {
  if (!folder || folder->empty()) return std::nullopt;
  auto bytes = recorder.free_space(*folder);
  return bytes ? std::optional(*bytes) : std::nullopt;
}

std::optional<fs::path> folder_setting(const std::string& text) {
  return text.empty() ? std::nullopt : std::optional(fs::path(text));
}

nlohmann::ordered_json channel_json(const RecordingChannelStatus& status) {
  return {{"armed", status.armed},   {"state", status.state}, {"source", status.source},
          {"width", status.width},   {"height", status.height}, {"fps", status.fps},
          {"file", status.file},     {"bytes", status.bytes}, {"part", status.part},
          {"dropped", status.dropped}, {"audio", status.audio}, {"error", status.error}};
}

}  // namespace

RecordingStatus build_recording_status(NdiRecorder& recorder) {
  const RecordingConfig settings = recorder.snapshot_settings();
  RecordingStatus status;
  // Only the run's shared parts are taken under the run lock: the file sizes
  // and free space are asked for after it is released.
  std::shared_ptr<const RecordingRun> run;
  RecordingSessions sessions;
  {
    auto locked = recorder.lock_run();
    status.error = recorder.last_start_error();
    if (locked.slot) {
      run = locked.slot->run;
      sessions = locked.slot->sessions;
    }
  }
  const Clock::time_point now = Clock::now();
  // now is measured from the engine's base, the same scale on which session_state compares it with
  // last_frame.
  const std::uint64_t now_ms = millis_since(recorder.engine().base(), now);
  if (run) {
    // A camera without a session keeps the default status: unarmed and "off".
    for (std::size_t i = 0; i < status.channels.size(); ++i)
      if (sessions[i]) status.channels[i] = session_status(*sessions[i], now_ms);
    status.recording = true;
    // An active_folder of 1 shows as B, and any other value as A.
    status.activeSlot = run->active_folder.load() == 1 ? "B" : "A";
    // Whole seconds, truncated: 90999 ms gives 90.
    status.elapsedSecs = millis_since(run->start, now) / 1000;
    status.freeA = free_space(recorder, run->folder_a);
    status.freeB = free_space(recorder, run->folder_b);
  } else {
    // A settings list shorter than eight leaves the remaining cameras unarmed.
    for (std::size_t i = 0; i < status.channels.size(); ++i)
      status.channels[i].armed = i < settings.armed.size() && settings.armed[i];
    status.freeA = free_space(recorder, folder_setting(settings.folderA));
    status.freeB = free_space(recorder, folder_setting(settings.folderB));
  }
  return status;
}

std::string serialize_recording_status(const RecordingStatus& status) {
  nlohmann::ordered_json channels = nlohmann::ordered_json::array();
  for (const auto& channel : status.channels) channels.push_back(channel_json(channel));
  const nlohmann::ordered_json value = {{"recording", status.recording},
                                        {"elapsedSecs", status.elapsedSecs},
                                        {"activeSlot", status.activeSlot},
                                        {"freeA", core::json_or_null(status.freeA)},
                                        {"freeB", core::json_or_null(status.freeB)},
                                        {"channels", std::move(channels)},
                                        {"error", status.error}};
  return core::write_json_compact(value);
}

void emit_recording_status(core::EventSink& shell, const RecordingStatus& status) {
  shell.emit_text("rec-status", serialize_recording_status(status));
}

}  // namespace tavrin::ndi

/*
 * Starts a recording run. Under the recorder's run lock it checks the settings, folders, NDI
 * runtime and recording program, builds one shared RecordingRun, spawns one session thread per
 * armed and enabled camera and installs the ActiveRun in the run slot. It then releases the lock
 * and spawns the watch. A failure is stored as the last start error, a success clears it, and
 * either way a status emit and a desk notification follow. Helpers probe a folder by writing and
 * removing a small file, look for the program in a fixed order of places, and turn desk names into
 * distinct file labels.
 */
#include "ndi/record/recording_start.hpp"

#include "core/unicode.hpp"
#include "ndi/ndi_engine.hpp"
#include "ndi/ndi_log.hpp"
#include "ndi/ndi_recorder.hpp"
#include "ndi/record/recording_status.hpp"
#include "ndi/record/recording_watch.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <map>
#include <system_error>

namespace tavrin::ndi {
namespace {

namespace fs = std::filesystem;

constexpr const char* kProbeName = ".tavrin-write-test";

// The local time as "%Y-%m-%d %H.%M.%S".
std::string local_stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  // The 32-byte buffer holds the 19-character stamp and its terminator; localtime_r fills the
  // caller's struct instead of a shared static one.
  std::strftime(text, sizeof text, "%Y-%m-%d %H.%M.%S", &local);
  return text;
}

bool replaced_in_label(char32_t c) {
  // 0x7F to 0x9F covers DEL and the C1 controls; the test runs on decoded code points, so
  // multi-byte UTF-8 letters are kept.
  return c == U'/' || c == U'\\' || c == U':' || c <= 0x1F || (c >= 0x7F && c <= 0x9F);
}

std::string file_label(std::uint32_t number, std::string_view name) {
  name = core::trim_white_space(name);
  if (name.empty()) return "Camera " + std::to_string(number);
  std::string label;
  // Walks the name one code point at a time. The bytes from..at are copied unchanged unless their
  // code point is replaced; for example, "Cam 1/Wide" becomes "Cam 1-Wide".
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t from = at;
    if (replaced_in_label(core::next_code_point(name, at)))
      label += '-';
    else
      label.append(name.substr(from, at - from));
  }
  return label;
}

// The cameras armed in the settings and enabled on the desk, ascending.
std::vector<std::size_t> armed_cameras(const RecordingConfig& settings, const std::vector<bool>& enabled) {
  std::vector<std::size_t> cameras;
  for (std::size_t i = 0; i < kRecordingCameras; ++i)
    if (i < settings.armed.size() && settings.armed[i] && i < enabled.size() && enabled[i]) cameras.push_back(i);
  return cameras;
}

// Under the run lock: checks, builds and starts the run.
core::Result<void> start_run(NdiRecorder& recorder, NdiRecorder::LockedRun& locked,
                             const std::vector<std::string>& names, const std::vector<bool>& enabled) {
  // The caller holds the run lock, so two starts cannot both pass this check.
  if (locked.slot) return core::fail("Already recording.");
  const RecordingConfig settings = recorder.snapshot_settings();
  const std::vector<std::size_t> cameras = armed_cameras(settings, enabled);
  if (cameras.empty()) return core::fail("No camera is armed. Click the red dot on a thumbnail to arm it.");
  if (settings.folderA.empty()) return core::fail("Choose folder A in Recording Settings first.");
  auto folder_a = check_recording_folder("A", settings.folderA);
  if (!folder_a) return core::fail(folder_a.error());
  std::optional<fs::path> folder_b;
  if (!settings.folderB.empty()) {
    auto checked = check_recording_folder("B", settings.folderB);
    if (!checked) return core::fail(checked.error());
    folder_b = *checked;
  }
  NdiEngine& engine = recorder.engine();
  if (auto runtime = load_ndi_runtime(engine); !runtime) return core::fail(runtime.error());
  if (settings.format != RecordFormat::NdiPassthrough) return core::fail("NDI recording is on the Mac only for now.");
  auto program = find_recorder_program(recorder.program_search());
  if (!program) return core::fail(program.error());
  (void)ensure_finder_and_list_sources(engine);

  auto stop = std::make_shared<std::atomic<bool>>(false);
  auto run = std::make_shared<RecordingRun>();
  run->stamp = local_stamp();
  run->folder_a = *folder_a;
  run->folder_b = folder_b;
  run->start = std::chrono::steady_clock::now();
  run->base = engine.base();
  run->frame_rate = settings.frameRate;
  run->split_minutes = settings.splitMinutes;
  run->format = settings.format;
  run->log = &engine.log();
  // Only pass-through gets this far.
  engine.log().append("record: starting " + std::to_string(cameras.size()) + " camera(s), NdiPassthrough at " +
                      std::to_string(settings.frameRate) + " fps, split " + std::to_string(settings.splitMinutes) +
                      " min, A=" + settings.folderA + " B=" + settings.folderB + ", recorder " + program->string());

  std::vector<std::pair<std::uint32_t, std::string>> desk_names;
  // Camera numbers are 1-based. A camera past the end of names gets an empty name and so the label
  // "Camera N".
  for (std::size_t i : cameras) desk_names.emplace_back(static_cast<std::uint32_t>(i + 1), i < names.size() ? names[i] : "");
  // labels follows the order of cameras, so labels[n] belongs to cameras[n].
  const std::vector<std::string> labels = camera_file_labels(desk_names);

  ActiveRun active{.stop = stop, .run = run};
  for (std::size_t n = 0; n < cameras.size(); ++n) {
    auto session = std::make_shared<RecorderSession>(labels[n], cameras[n]);
    // Indexed by camera index; cameras that are not recorded keep a null slot.
    active.sessions[cameras[n]] = session;
    auto thread = platform::spawn_thread("rec-" + std::to_string(cameras[n]), 0,
                                         [program = *program, session, run, stop, timing = recorder.timing()] {
                                           run_recording_session(program, session, run, stop, timing);
                                         });
    if (!thread) {
      // The sessions already started quit their programs and end; no run is kept.
      stop->store(true);
      locked.lock.unlock();
      active.threads.clear();
      return core::fail(thread.error());
    }
    active.threads.push_back(std::move(*thread));
  }
  // The session pointers are copied before active is moved, so the watch still gets them once the
  // slot owns the run.
  const RecordingSessions sessions = active.sessions;
  locked.slot = std::move(active);
  locked.lock.unlock();
  // Before the watch's first status: it must not show the last refusal.
  recorder.set_last_start_error({});
  recorder.spawn(run_recording_watch(sessions, recorder.shared_from_this(), stop, run));
  return {};
}

}  // namespace

core::Result<void> start_ndi_recording(NdiRecorder& recorder, const std::vector<std::string>& names,
                                       const std::vector<bool>& enabled) {
  core::Result<void> outcome;
  {
    auto locked = recorder.lock_run();
    outcome = start_run(recorder, locked, names, enabled);
  }
  // A success already cleared the last error inside start_run; only a failure is stored here,
  // after the lock's scope has ended.
  if (!outcome) recorder.set_last_start_error(outcome.error());
  emit_recording_status(recorder.shell(), build_recording_status(recorder));
  recorder.notify_desk_change();
  return outcome;
}

core::Result<fs::path> check_recording_folder(std::string_view letter, const std::string& folder) {
  const std::string named = "Folder " + std::string(letter) + " (" + folder + ")";
  std::error_code error;
  // Failures of is_directory land in error, so an unreadable path is reported as not there.
  if (!fs::is_directory(folder, error)) return core::fail(named + " is not there. Choose it again in Recording Settings.");
  const fs::path probe = fs::path(folder) / kProbeName;
  // A link planted under the probe's name is refused, not followed.
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return core::fail(named + " cannot be written to: " + std::system_category().message(errno));
  const bool written = ::write(fd, "x", 1) == 1;
  // errno is saved right after each call because later calls may overwrite it; a write error is
  // reported ahead of a close error.
  const int write_errno = errno;
  const bool closed = ::close(fd) == 0;
  const int close_errno = errno;
  if (!written || !closed) {
    ::unlink(probe.c_str());
    return core::fail(named + " cannot be written to: " +
                      std::system_category().message(!written ? write_errno : close_errno));
  }
  ::unlink(probe.c_str());
  return fs::path(folder);
}

core::Result<fs::path> find_recorder_program(const RecorderProgramSearch& search) {
  std::vector<fs::path> candidates;
  if (search.program_folder) {
    // The Helpers path is tried first; for example, program_folder "/app/bin" gives
    // "/app/bin/../Helpers/ndi-record".
    candidates.push_back(*search.program_folder / "../Helpers" / kRecorderProgramName);
    candidates.push_back(*search.program_folder / kRecorderProgramName);
  }
  if (search.vendor_folder) candidates.push_back(*search.vendor_folder / kRecorderProgramName);
  for (const auto& candidate : candidates) {
    std::error_code error;
    // The first existing regular file wins; is_regular_file follows symlinks, and an error counts
    // as not found.
    if (fs::is_regular_file(candidate, error)) return candidate;
  }
  return core::fail("NDI's recording program (" + std::string(kRecorderProgramName) + ") was not found. Reinstall Tavrin.");
}

std::vector<std::string> camera_file_labels(const std::vector<std::pair<std::uint32_t, std::string>>& cameras) {
  std::vector<std::string> labels;
  std::map<std::string, std::size_t> seen;  // lower-cased label -> how often
  for (const auto& [number, name] : cameras) {
    labels.push_back(file_label(number, name));
    // Counts are kept by lower-cased label, so "Wide" and "wide" clash.
    ++seen[core::to_lower(labels.back())];
  }
  for (std::size_t i = 0; i < labels.size(); ++i)
    if (seen[core::to_lower(labels[i])] > 1) labels[i] += " (" + std::to_string(cameras[i].first) + ")";
  return labels;
}

}  // namespace tavrin::ndi

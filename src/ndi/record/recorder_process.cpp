/*
 * Runs the recording program for one session and reads its output. start_recorder_process picks an
 * output name no live instance holds, through a process-wide LiveFiles registry. It then starts
 * the program and spawns a reader thread that pushes parsed messages into the queue it shares with
 * the RecorderProcess. send_recorder_quit asks the program to stop, once. wait_for_recorder_exit,
 * also run by the destructor, reaps at most once: it ends the child, closes the queue so the
 * reader returns, joins it, and releases the claimed file.
 */
#include "ndi/record/recorder_process.hpp"

#include <array>
#include <set>
#include <system_error>

namespace tavrin::ndi {
namespace {

namespace fs = std::filesystem;

// Bytes taken per read; a tag may span reads, and the scanner carries the rest over.
constexpr std::size_t kReadBytes = 4096;
// How long the reader waits for output before it looks whether it was
// released.
constexpr std::chrono::milliseconds kReadWait{100};

// The output files of the instances of this process that have not been
// reaped: a new instance never gets one of them, though its stamp (whole
// seconds) may repeat.
class LiveFiles {
 public:
  // Claims `file` unless it exists on disk or is claimed.
  bool claim(const fs::path& file) {
    std::lock_guard lock(mutex_);
    std::error_code error;
    // With an error code, a path whose existence cannot be checked reads as absent and can be
    // claimed.
    if (files_.contains(file) || fs::exists(file, error)) return false;
    files_.insert(file);
    return true;
  }
  void release(const fs::path& file) {
    std::lock_guard lock(mutex_);
    files_.erase(file);
  }

 private:
  std::mutex mutex_;
  std::set<fs::path> files_;
};

LiveFiles& live_files() {
  static LiveFiles files;
  return files;
}

}  // namespace

RecorderProcess::RecorderProcess(platform::ChildProcess child, fs::path file, std::uint32_t part)
    : child(std::move(child)), file(std::move(file)), part(part) {}

RecorderProcess::~RecorderProcess() { wait_for_recorder_exit(*this); }

std::vector<std::string> recorder_arguments(const NdiSource& source, const fs::path& output) {
  std::vector<std::string> arguments{"-i", source.name};
  if (!source.url.empty()) {
    arguments.push_back("-u");
    arguments.push_back(source.url);
  }
  arguments.insert(arguments.end(), {"-o", output.string(), "-nothumbnail", "-noautochop"});
  return arguments;
}

std::string recording_file_name(const std::string& stamp, const std::string& label, std::uint32_t part) {
  // Parts 0 and 1 have no suffix; part 3 gives "<stamp> <label> part 3.mov".
  const std::string suffix = part < 2 ? std::string() : " part " + std::to_string(part);
  return stamp + " " + label + suffix + ".mov";
}

core::Result<std::unique_ptr<RecorderProcess>> start_recorder_process(const fs::path& program,
                                                                      const RecorderSession& session,
                                                                      const RecordingRun& run,
                                                                      const NdiSource& source, std::uint32_t part) {
  const auto folder = run.active_path();
  if (!folder) return core::fail("no folder to record to");
  fs::path output;
  while (true) {
    std::string name = recording_file_name(run.stamp, session.label, part);
    // The program gets the path without ".mov"; the claimed name is that path with ".mov" added
    // back.
    name.resize(name.size() - std::string_view(".mov").size());
    output = *folder / name;
    if (live_files().claim(output.string() + ".mov")) break;
    // Parts count up until a name is neither on disk nor held by a live instance.
    ++part;
  }
  const fs::path file = output.string() + ".mov";
  write_run_log(run, "record " + std::to_string(session.index + 1) + ": starting the recorder on " + source.name +
                         " -> " + output.string());
  auto child = platform::ChildProcess::start(program, recorder_arguments(source, output));
  if (!child) {
    // The claim is dropped here because no RecorderProcess exists yet to release it.
    live_files().release(file);
    return core::fail("could not start NDI's recording program: " + child.error());
  }
  auto output_pipe = child->take_output();
  // Made before the checks below, so an early return destroys it and its destructor reaps the
  // child and releases the file.
  auto recorder = std::make_unique<RecorderProcess>(std::move(*child), file, part);
  if (!output_pipe) return core::fail("no output from NDI's recording program");
  auto reader = platform::spawn_thread("rec-out-" + std::to_string(session.index), 0,
                                       [pipe = std::make_shared<platform::ChildOutput>(std::move(*output_pipe)),
                                        messages = recorder->messages]() mutable {
                                         read_recorder_output(std::move(*pipe), std::move(messages));
                                       });
  if (!reader) return core::fail("no output from NDI's recording program");
  recorder->reader = std::move(*reader);
  return recorder;
}

void send_recorder_quit(RecorderProcess& recorder) {
  // quit_time marks the first request; later calls do nothing, even when the first found no input
  // to write to.
  if (recorder.quit_time) return;
  recorder.quit_time = std::chrono::steady_clock::now();
  if (!recorder.child.has_input()) return;
  recorder.child.write_input("<quit/>\n");
  recorder.child.close_input();
}

void wait_for_recorder_exit(RecorderProcess& recorder) {
  if (recorder.reaped) return;
  recorder.reaped = true;
  recorder.child.close_input();
  // The child is terminated only when it has not exited by itself.
  if (!recorder.child.poll_exit()) {
    recorder.child.terminate();
    recorder.child.wait();
  }
  // Closing the queue first lets the reader return after at most one read wait, so the join cannot
  // hang.
  recorder.messages->close();
  recorder.reader.join();
  live_files().release(recorder.file);
}

void read_recorder_output(platform::ChildOutput output, std::shared_ptr<RecorderMessages> messages) {
  RecorderOutputScanner scanner;
  std::array<char, kReadBytes> buffer{};
  while (true) {
    const auto count = output.read(buffer, kReadWait);
    // No count means the wait ran out; the reader only returns once the queue is closed.
    if (!count) {
      if (messages->closed()) return;
      continue;
    }
    if (*count == 0) {
      messages->close();  // what was read stays to be taken; closed marks the output's end
      return;
    }
    for (auto& message : scanner.take(std::string_view(buffer.data(), *count)))
      if (!messages->push(std::move(message))) return;
  }
}

}  // namespace tavrin::ndi

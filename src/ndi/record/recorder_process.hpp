// One running instance of NDI's recording program: the child, its quit
// request, the thread that reads its output, and its reap.
#pragma once
#include "core/result.hpp"
#include "core/unbounded_queue.hpp"
#include "ndi/ndi_source.hpp"
#include "ndi/record/recorder_output.hpp"
#include "ndi/record/recording_run.hpp"
#include "platform/child_process.hpp"
#include "platform/named_thread.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavrin::ndi {

using RecorderMessages = core::UnboundedQueue<RecorderMessage>;

// Destroying an instance reaps it.
struct RecorderProcess {
  RecorderProcess(platform::ChildProcess child, std::filesystem::path file, std::uint32_t part);
  RecorderProcess(const RecorderProcess&) = delete;
  RecorderProcess& operator=(const RecorderProcess&) = delete;
  ~RecorderProcess();

  platform::ChildProcess child;
  // Filled by the reader thread; closed by it when the output ends, and at the
  // reap, which ends that thread.
  std::shared_ptr<RecorderMessages> messages = std::make_shared<RecorderMessages>();
  platform::NamedThread reader;
  const std::filesystem::path file;  // the output path with ".mov"
  const std::uint32_t part;
  std::optional<std::chrono::steady_clock::time_point> quit_time;
  bool writing = false;  // it reported record_started
  bool reaped = false;
};

// The arguments after the program: -i name [-u url] -o output -nothumbnail
// -noautochop (no -u for an empty url).
std::vector<std::string> recorder_arguments(const NdiSource& source, const std::filesystem::path& output);

// "{stamp} {label}.mov", or "{stamp} {label} part {part}.mov" from part 2 on.
std::string recording_file_name(const std::string& stamp, const std::string& label, std::uint32_t part);

// Starts the program on `source` in the run's active folder, as part `part`
// or, while that file exists or another instance of this process writes it,
// the next free part. Logs the start.
core::Result<std::unique_ptr<RecorderProcess>> start_recorder_process(const std::filesystem::path& program,
                                                                      const RecorderSession& session,
                                                                      const RecordingRun& run,
                                                                      const NdiSource& source, std::uint32_t part);

// Writes "<quit/>" and a line feed once and closes the program's input.
void send_recorder_quit(RecorderProcess& recorder);

// Closes the input, ends the program if it still runs, waits for it, then
// ends and joins the reader thread.
void wait_for_recorder_exit(RecorderProcess& recorder);

// The body of an instance's reader thread: turns the output into messages
// until the output ends, a read fails or the queue is closed.
void read_recorder_output(platform::ChildOutput output, std::shared_ptr<RecorderMessages> messages);

}  // namespace tavrin::ndi

// Child processes started without a shell: the arguments as a list, standard
// input and output as pipes to this process, standard error discarded.
#pragma once
#include "core/result.hpp"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::platform {

// How a child ended: by exiting with a code, or by a signal.
struct ChildExit {
  bool by_signal = false;
  int code = 0;  // the exit code, or the signal's number
  bool operator==(const ChildExit&) const = default;
};

// "exit code: 3", or "signal: 9" for a child ended by a signal.
std::string describe_child_exit(ChildExit exit);

// The reading end of a child's standard output. Closed when destroyed.
class ChildOutput {
 public:
  explicit ChildOutput(int fd) : fd_(fd) {}
  ChildOutput(ChildOutput&& other) noexcept;
  ChildOutput& operator=(ChildOutput&&) = delete;
  ~ChildOutput();

  // Waits up to `wait` for output and reads what there is into `into`: the
  // number of bytes read; 0 at the end of the output or on a read error;
  // nothing when no byte came within the wait.
  std::optional<std::size_t> read(std::span<char> into, std::chrono::milliseconds wait);

 private:
  int fd_;
};

class ChildProcess {
 public:
  // Starts `program` with `arguments` (not counting the program itself). The
  // error is the system's text. Ignores SIGPIPE in this process from the first
  // start on, so that writing to a child that has gone fails instead of ending
  // the program; the child gets the default back.
  static core::Result<ChildProcess> start(const std::filesystem::path& program,
                                          const std::vector<std::string>& arguments);

  ChildProcess(ChildProcess&&) noexcept;
  ChildProcess& operator=(ChildProcess&&) noexcept;
  // Ends a child that still runs and waits for it.
  ~ChildProcess();

  // The child's standard output; the first call takes it.
  std::optional<ChildOutput> take_output();

  bool has_input() const;
  // Writes all of `bytes` to the child's standard input, after partial writes
  // too; false when a write fails or the input is closed.
  bool write_input(std::string_view bytes);
  void close_input();

  // How the child ended; nothing while it runs or when that cannot be told.
  std::optional<ChildExit> poll_exit();
  // Ends the child by force; a failure is ignored.
  void terminate();
  // Waits without a limit until the child has ended.
  std::optional<ChildExit> wait();

 private:
  struct State;
  explicit ChildProcess(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace tavrin::platform

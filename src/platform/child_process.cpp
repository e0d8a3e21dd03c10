/*
 * Starts a program through posix_spawn with its standard input and output on pipes to this process
 * and its error output on /dev/null. ChildProcess owns a State holding the process id and this
 * side's pipe ends; the output end can be moved into a ChildOutput, which reads with a timeout.
 * Once waitpid reports the exit, State keeps that exit and drops the process id, so later polls,
 * waits and terminate calls use the stored exit. A child still running when its ChildProcess is
 * destroyed is killed and reaped.
 */
#include "platform/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

extern char** environ;

namespace tavrin::platform {
namespace {

// Ignored once for the whole process, so a write to a child that has closed its input fails with
// an error instead of ending this process.
void ignore_broken_pipe() {
  static std::once_flag once;
  std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

ChildExit exit_from_status(int status) {
  if (WIFSIGNALED(status)) return {.by_signal = true, .code = WTERMSIG(status)};
  return {.by_signal = false, .code = WEXITSTATUS(status)};
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(std::exchange(fd, -1));
}

// A pipe whose two ends are closed by exec; the child gets its end through a
// dup2, which clears that flag on the copy only.
struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() = default;
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  ~Pipe() {
    close_fd(read);
    close_fd(write);
  }
  bool open() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    read = ends[0];
    write = ends[1];
    return true;
  }
};

// The spawn attributes and file actions, released however the start ends.
struct SpawnSetup {
  posix_spawn_file_actions_t actions{};
  posix_spawnattr_t attributes{};
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
  }
};

}  // namespace

std::string describe_child_exit(ChildExit exit) {
  return (exit.by_signal ? "signal: " : "exit code: ") + std::to_string(exit.code);
}

ChildOutput::ChildOutput(ChildOutput&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

ChildOutput::~ChildOutput() {
  if (fd_ >= 0) ::close(fd_);
}

// Nothing means no data yet (timeout, EINTR or EAGAIN), and the call may be repeated; 0 means end
// of output or an error.
std::optional<std::size_t> ChildOutput::read(std::span<char> into, std::chrono::milliseconds wait) {
  if (fd_ < 0) return 0;
  pollfd ready{.fd = fd_, .events = POLLIN, .revents = 0};
  const int polled = ::poll(&ready, 1, static_cast<int>(wait.count()));
  if (polled == 0 || (polled < 0 && errno == EINTR)) return std::nullopt;
  if (polled < 0) return 0;
  // Reached after POLLIN or POLLHUP; once every writer has closed its end, read gives 0, the end
  // of output.
  const ssize_t count = ::read(fd_, into.data(), into.size());
  if (count < 0) return errno == EINTR || errno == EAGAIN ? std::optional<std::size_t>() : 0;
  return static_cast<std::size_t>(count);
}

struct ChildProcess::State {
  pid_t pid = -1;
  int input_fd = -1;
  int output_fd = -1;
  std::optional<ChildExit> exit;

  ~State() {
    close_fd(input_fd);
    close_fd(output_fd);
  }

  // Forgets the process id once the child is reaped, so that nothing signals
  // a process id that may be reused.
  void reaped(int status) {
    exit = exit_from_status(status);
    pid = -1;
  }
};

// posix_spawn rather than fork: the child runs no code of this process between
// its start and the exec, so a lock that another thread held at that moment
// (the allocator's, a sanitizer's) cannot stop it.
core::Result<ChildProcess> ChildProcess::start(const std::filesystem::path& program,
                                               const std::vector<std::string>& arguments) {
  ignore_broken_pipe();
  Pipe input;
  Pipe output;
  if (!input.open() || !output.open()) return core::fail(std::strerror(errno));

  SpawnSetup setup;
  // In the child, the input pipe's read end becomes standard input and the output pipe's write end
  // becomes standard output. Every descriptor above standard error is closed, so only these three
  // are inherited.
  posix_spawn_file_actions_adddup2(&setup.actions, input.read, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&setup.actions, output.write, STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
  // An ignored signal stays ignored across exec: the child gets the default.
  sigset_t broken_pipe;
  sigemptyset(&broken_pipe);
  sigaddset(&broken_pipe, SIGPIPE);
  posix_spawnattr_setsigdefault(&setup.attributes, &broken_pipe);
  // Without this flag, the set passed to setsigdefault has no effect.
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  std::string program_text = program.string();
  argv.push_back(program_text.data());
  // posix_spawn takes non-const char pointers, so the arguments are copied; argv must end with a
  // null pointer.
  std::vector<std::string> copies = arguments;
  for (auto& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);

  pid_t pid = -1;
  const int error =
      ::posix_spawn(&pid, program_text.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
  if (error != 0) return core::fail(std::strerror(error));

  auto state = std::make_unique<State>();
  state->pid = pid;
  // The parent keeps only the input's write end and the output's read end. The Pipe destructors
  // close the child's ends here, so the child reads end of input after close_input, and this side
  // reads end of output once the child's copy closes.
  state->input_fd = std::exchange(input.write, -1);
  state->output_fd = std::exchange(output.read, -1);
  return ChildProcess(std::move(state));
}

ChildProcess::ChildProcess(std::unique_ptr<State> state) : state_(std::move(state)) {}
ChildProcess::ChildProcess(ChildProcess&&) noexcept = default;
ChildProcess& ChildProcess::operator=(ChildProcess&&) noexcept = default;

ChildProcess::~ChildProcess() {
  if (!state_) return;
  if (!poll_exit()) {
    terminate();
    wait();
  }
}

// The output end can be taken only once; after that, State no longer closes it.
std::optional<ChildOutput> ChildProcess::take_output() {
  if (state_->output_fd < 0) return std::nullopt;
  return ChildOutput(std::exchange(state_->output_fd, -1));
}

bool ChildProcess::has_input() const { return state_->input_fd >= 0; }

// Repeats until every byte is written, retrying after EINTR; returns false once a write fails,
// such as after the child has closed its input.
bool ChildProcess::write_input(std::string_view bytes) {
  if (state_->input_fd < 0) return false;
  while (!bytes.empty()) {
    const ssize_t count = ::write(state_->input_fd, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

void ChildProcess::close_input() { close_fd(state_->input_fd); }

std::optional<ChildExit> ChildProcess::poll_exit() {
  if (state_->exit) return state_->exit;
  if (state_->pid <= 0) return std::nullopt;
  int status = 0;
  if (::waitpid(state_->pid, &status, WNOHANG) == state_->pid) state_->reaped(status);
  return state_->exit;
}

void ChildProcess::terminate() {
  if (state_->exit || state_->pid <= 0) return;
  ::kill(state_->pid, SIGKILL);
}

std::optional<ChildExit> ChildProcess::wait() {
  if (state_->exit) return state_->exit;
  if (state_->pid <= 0) return std::nullopt;
  int status = 0;
  // Retried while interrupted by a signal; any other failure gives nothing and leaves the process
  // id set.
  while (::waitpid(state_->pid, &status, 0) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  state_->reaped(status);
  return state_->exit;
}

}  // namespace tavrin::platform

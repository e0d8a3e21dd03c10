#include "platform/child_process.hpp"

// Boost.Process 1.81 needs these before its own headers.
#include <boost/optional.hpp>
#include <boost/type_traits/remove_pointer.hpp>

#include <boost/asio/io_context.hpp>
#include <boost/asio/readable_pipe.hpp>
#include <boost/asio/writable_pipe.hpp>
#include <boost/asio/write.hpp>
#include <boost/process/v2/posix/default_launcher.hpp>
#include <boost/process/v2/process.hpp>
#include <boost/process/v2/stdio.hpp>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <utility>

namespace tavrin::platform {
namespace {

namespace asio = boost::asio;
namespace bp = boost::process::v2;

// Put back in the child between fork and exec: an ignored signal stays
// ignored across exec.
struct DefaultBrokenPipe {
  bp::error_code on_exec_setup(bp::posix::default_launcher&, const bp::filesystem::path&, const char* const*) {
    ::signal(SIGPIPE, SIG_DFL);
    return {};
  }
};

void ignore_broken_pipe() {
  static std::once_flag once;
  std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

ChildExit exit_from_status(int status) {
  if (WIFSIGNALED(status)) return {.by_signal = true, .code = WTERMSIG(status)};
  return {.by_signal = false, .code = WEXITSTATUS(status)};
}

}  // namespace

std::string describe_child_exit(ChildExit exit) {
  return (exit.by_signal ? "signal: " : "exit code: ") + std::to_string(exit.code);
}

ChildOutput::ChildOutput(ChildOutput&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

ChildOutput::~ChildOutput() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<std::size_t> ChildOutput::read(std::span<char> into, std::chrono::milliseconds wait) {
  if (fd_ < 0) return 0;
  pollfd ready{.fd = fd_, .events = POLLIN, .revents = 0};
  const int polled = ::poll(&ready, 1, static_cast<int>(wait.count()));
  if (polled == 0 || (polled < 0 && errno == EINTR)) return std::nullopt;
  if (polled < 0) return 0;
  const ssize_t count = ::read(fd_, into.data(), into.size());
  if (count < 0) return errno == EINTR || errno == EAGAIN ? std::optional<std::size_t>() : 0;
  return static_cast<std::size_t>(count);
}

// The context is never run: the process and its input are used with blocking
// calls. Declared first, so that it goes last.
struct ChildProcess::State {
  asio::io_context context;
  bp::process process{context};
  asio::writable_pipe input{context};
  int output_fd = -1;
  std::optional<ChildExit> exit;

  ~State() {
    if (output_fd >= 0) ::close(output_fd);
  }

  // Takes the handle out of the process object once the child is reaped, so
  // that its destructor never signals a process id that may be reused.
  void reaped(int status) {
    exit = exit_from_status(status);
    process.detach();
  }
};

core::Result<ChildProcess> ChildProcess::start(const std::filesystem::path& program,
                                               const std::vector<std::string>& arguments) {
  ignore_broken_pipe();
  auto state = std::make_unique<State>();
  asio::readable_pipe output(state->context);
  bp::error_code error;
  bp::posix::default_launcher launcher;
  state->process = launcher(state->context.get_executor(), error, program, arguments,
                            bp::process_stdio{state->input, output, nullptr}, DefaultBrokenPipe{});
  if (error) return core::fail(error.message());
  state->output_fd = output.release();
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

std::optional<ChildOutput> ChildProcess::take_output() {
  if (state_->output_fd < 0) return std::nullopt;
  return ChildOutput(std::exchange(state_->output_fd, -1));
}

bool ChildProcess::has_input() const { return state_->input.is_open(); }

bool ChildProcess::write_input(std::string_view bytes) {
  if (!state_->input.is_open()) return false;
  bp::error_code error;
  asio::write(state_->input, asio::buffer(bytes.data(), bytes.size()), error);
  return !error;
}

void ChildProcess::close_input() {
  bp::error_code ignored;
  state_->input.close(ignored);
}

std::optional<ChildExit> ChildProcess::poll_exit() {
  if (state_->exit) return state_->exit;
  int status = 0;
  const pid_t pid = state_->process.id();
  if (pid <= 0) return std::nullopt;
  if (::waitpid(pid, &status, WNOHANG) == pid) state_->reaped(status);
  return state_->exit;
}

void ChildProcess::terminate() {
  if (state_->exit) return;
  bp::error_code ignored;
  state_->process.terminate(ignored);
}

std::optional<ChildExit> ChildProcess::wait() {
  if (state_->exit) return state_->exit;
  const pid_t pid = state_->process.id();
  if (pid <= 0) return std::nullopt;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  state_->reaped(status);
  return state_->exit;
}

}  // namespace tavrin::platform

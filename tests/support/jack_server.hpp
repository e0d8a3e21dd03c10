// Real MIDI ports on a machine without sound hardware: a JACK server of the
// test's own with the dummy driver, and JACK clients started against it.
// Every process is ended by its id, within a bounded wait, and dies with the
// test if the test dies first.
#pragma once
#include "support/exec_argv.hpp"
#include "support/scoped_env.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tavrin::test {

// A program running in the background, its output discarded.
class BackgroundProcess {
 public:
  // Starts `arguments` (the program first, looked up in PATH).
  explicit BackgroundProcess(std::vector<std::string> arguments) {
    const auto argv = exec_argv(arguments);
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      const int null = open("/dev/null", O_RDWR);
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      execvp(argv[0], argv.data());
      _exit(127);
    }
  }
  ~BackgroundProcess() { stop(); }
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;

  // Waits up to `limit` for the program to end by itself; its exit status,
  // or nothing while it runs.
  std::optional<int> wait(std::chrono::steady_clock::duration limit) {
    if (pid_ <= 0) return status_;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return status_;
      }
      if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  // Asks the program to end, and ends it if it has not within 10 s.
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    if (wait(std::chrono::seconds(10))) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// `jackd` with the dummy driver under a name of its own, which this
// process's JACK clients and the programs it starts connect to.
class JackServer {
 public:
  JackServer()
      : name_("tavrin-test-" + std::to_string(getpid()) + "-" + std::to_string(next_number())),
        env_("JACK_DEFAULT_SERVER", name_),
        server_({"jackd", "--no-realtime", "-n", name_, "-d", "dummy"}) {}

  // Waits until the server answers; false when it does not within 60 s.
  bool wait_ready() {
    BackgroundProcess probe({"jack_wait", "-s", name_, "-w", "-t", "60"});
    return probe.wait(std::chrono::seconds(70)) == 0;
  }

  const std::string& name() const { return name_; }

 private:
  static int next_number() {
    static std::atomic<int> number{0};
    return ++number;
  }

  std::string name_;
  ScopedEnv env_;
  BackgroundProcess server_;
};

}  // namespace tavrin::test

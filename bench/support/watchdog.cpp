// Linked into every benchmark program: a wall-clock limit on the whole run.
// A program still running when it passes says so on stderr and ends with
// status 124, so that a stalled measurement never holds up the others.
// TAVRIN_BENCH_LIMIT_S sets the limit in seconds (default 900).
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <errno.h>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

namespace {

constexpr int kTimedOut = 124;

std::chrono::seconds limit_from_environment() {
  const char* text = std::getenv("TAVRIN_BENCH_LIMIT_S");
  if (text == nullptr) return std::chrono::seconds(900);
  try {
    return std::chrono::seconds(std::stoll(text));
  } catch (const std::exception&) {
    return std::chrono::seconds(900);
  }
}

class Watchdog {
 public:
  Watchdog() : limit_(limit_from_environment()), thread_([this] { watch(); }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    ended_.notify_all();
    thread_.join();
  }

 private:
  void watch() {
    std::unique_lock lock(mutex_);
    if (ended_.wait_for(lock, limit_, [this] { return finished_; })) return;
    std::fprintf(stderr, "%s: still running after %lld s; stopped by the benchmark watchdog\n",
                 program_invocation_short_name, static_cast<long long>(limit_.count()));
    std::fflush(stderr);
    std::_Exit(kTimedOut);
  }

  const std::chrono::seconds limit_;
  std::mutex mutex_;
  std::condition_variable ended_;
  bool finished_ = false;
  std::thread thread_;
};

const Watchdog watchdog;

}  // namespace

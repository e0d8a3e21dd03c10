// Threads with a chosen stack size and a name that shows in the system's
// tools (on Linux cut to its first 15 bytes).
#pragma once
#include <pthread.h>

#include <cstddef>
#include <functional>
#include <string>

#include "core/result.hpp"

namespace tavrin::platform {

// A started thread. Like std::jthread, destroying a joinable handle joins it.
class NamedThread {
 public:
  NamedThread() = default;
  NamedThread(NamedThread&& other) noexcept;
  NamedThread& operator=(NamedThread&& other) noexcept;
  ~NamedThread();

  bool joinable() const { return started_; }
  void join();
  void detach();

 private:
  friend core::Result<NamedThread> spawn_thread(const std::string&, std::size_t, std::function<void()>);
  pthread_t id_{};
  bool started_ = false;
};

// Starts `body` on a new thread named `name`. A stack size of 0 takes the
// platform's default; others are rounded up to what the system accepts. The
// error is the system's text. An exception escaping `body` ends the process.
core::Result<NamedThread> spawn_thread(const std::string& name, std::size_t stack_bytes,
                                       std::function<void()> body);

}  // namespace tavrin::platform

// Waiting on the calling thread, outside the runtime, for a condition that
// runtime tasks make true.
#pragma once
#include <chrono>
#include <thread>

namespace tavrin::core {

// Checks `done` every 2 ms until it holds (true) or `deadline` passes (false).
// Never call it from one of the runtime's threads.
template <typename Done>
bool poll_until(std::chrono::steady_clock::time_point deadline, Done done) {
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace tavrin::core

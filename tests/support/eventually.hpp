// Waiting, from a test's own thread, for a condition that no event reports.
#pragma once
#include <chrono>
#include <thread>

namespace tavrin::test {

// Checks `done` every millisecond until it holds or `limit` has passed, so
// that a fault fails the test instead of hanging it. Whether `done` holds.
template <typename Done>
bool eventually(Done done, std::chrono::steady_clock::duration limit = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace tavrin::test

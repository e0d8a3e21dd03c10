// Polling for a condition that another thread makes true.
#pragma once
#include <chrono>
#include <thread>

namespace tavrin::test {

// Polls until `done` holds or `limit` has passed; the last answer of `done`.
template <typename F>
bool eventually(F done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace tavrin::test

// Polling for a state that another thread brings about.
#pragma once
#include <chrono>
#include <thread>

namespace tavrin::test {

// Polls until `done` holds or five seconds have passed.
template <typename F>
bool eventually(F done) {
  for (int i = 0; i < 500 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return done();
}

}  // namespace tavrin::test

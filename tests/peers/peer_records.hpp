// What a stand-in peer has seen, kept behind one lock, and a wait for it to
// change. Peers record under `note` and read under `mutex_`.
#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace tavrin::test {

class PeerRecords {
 public:
  // Waits until `ready` holds, asking again after each change; false on
  // time-out. `ready` runs without the lock, so it may call the peer's getters.
  bool wait_for(const std::function<bool()>& ready,
                std::chrono::steady_clock::duration limit = std::chrono::seconds(20)) const;

 protected:
  // Makes `change` under the lock, then wakes the waiters.
  void note(const std::function<void()>& change);

  mutable std::mutex mutex_;

 private:
  mutable std::condition_variable changed_;
};

}  // namespace tavrin::test

/*
 * Implements the lock-and-notify pair: `note` changes records under mutex_ and then wakes waiters,
 * while `wait_for` re-checks its predicate on each wake until it holds or the time runs out.
 */
#include "peers/peer_records.hpp"

namespace tavrin::test {

void PeerRecords::note(const std::function<void()>& change) {
  {
    std::lock_guard lock(mutex_);
    change();
  }
  changed_.notify_all();
}

bool PeerRecords::wait_for(const std::function<bool()>& ready, std::chrono::steady_clock::duration limit) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] {
    // Unlocked while `ready` runs, so the predicate can call getters that take mutex_.
    lock.unlock();
    const bool done = ready();
    lock.lock();
    return done;
  });
}

}  // namespace tavrin::test

// A tally hub on a runtime of its own, with fast source timings and a record
// of every snapshot it emits.
#pragma once
#include "core/runtime.hpp"
#include "support/run_async.hpp"
#include "tally/tally_hub.hpp"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrin::test {

// The ATEM silence limit stays long: a loaded machine can leave the switcher
// stand-in quiet for a while, and a session that ends mid-test changes the
// session id the test looks for. Tests of the silence pass their own.
inline constexpr tally::TallySourceTimings kFastTallyTimings{
    .vmix = {.connect_limit = std::chrono::seconds(2), .retry_pause = std::chrono::milliseconds(150)},
    .atem = {.silence_limit = std::chrono::seconds(30), .retry_pause = std::chrono::milliseconds(150)},
    .obs = {.open_limit = std::chrono::seconds(2), .retry_pause = std::chrono::milliseconds(150)},
};

// Whether the last snapshot emitted holds `states`.
inline bool has_states(const std::vector<tally::TallySnapshot>& all, const tally::TallyStates& states) {
  return !all.empty() && all.back().states == states;
}

class TallyRig {
 public:
  using Clock = std::chrono::steady_clock;

  // With `slow_restarts`, the emitter takes a while over every "Connecting…"
  // snapshot, as a busy page bridge might, before it records it.
  explicit TallyRig(bool slow_restarts = false, tally::TallySourceTimings timings = kFastTallyTimings)
      : slow_restarts_(slow_restarts), timings_(timings) {}
  // The source ends on the runtime before the runtime goes: a source frame
  // still waiting when the runtime is destroyed is never freed.
  ~TallyRig() {
    run_async(runtime_.executor(), hub->stop_tally_source());
    hub.reset();
  }

  std::vector<tally::TallySnapshot> emitted() const {
    std::lock_guard lock(mutex_);
    return emitted_;
  }
  std::vector<std::string> statuses() const {
    std::vector<std::string> out;
    for (const auto& snapshot : emitted()) out.push_back(snapshot.status);
    return out;
  }
  // Waits until `ready` holds over the snapshots emitted so far; false on time-out.
  bool wait_for(const std::function<bool(const std::vector<tally::TallySnapshot>&)>& ready,
                Clock::duration limit = std::chrono::seconds(20)) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return ready(emitted_); });
  }
  // Waits until the last snapshot emitted has `status`.
  bool wait_for_status(const std::string& status, Clock::duration limit = std::chrono::seconds(20)) const {
    return wait_for([&](const auto& all) { return !all.empty() && all.back().status == status; }, limit);
  }

  void apply(desk::TallyKind kind, std::string host, std::uint16_t port, std::string password = "") {
    hub->apply_tally_config({kind, std::move(host), port, std::move(password)});
  }

 private:
  void record(tally::TallySnapshot snapshot) {
    if (slow_restarts_ && snapshot.status == "Connecting…") std::this_thread::sleep_for(std::chrono::milliseconds(3));
    {
      std::lock_guard lock(mutex_);
      emitted_.push_back(std::move(snapshot));
    }
    changed_.notify_all();
  }

  const bool slow_restarts_;
  const tally::TallySourceTimings timings_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<tally::TallySnapshot> emitted_;
  core::Runtime runtime_{3, 1};

 public:
  std::shared_ptr<tally::TallyHub> hub = std::make_shared<tally::TallyHub>(
      runtime_.executor(), [this](tally::TallySnapshot snapshot) { record(std::move(snapshot)); }, timings_);
};

}  // namespace tavrin::test

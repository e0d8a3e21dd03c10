// A clock for the monitors that runs `scale` times faster than real time and
// only moves when they wait: a wait of d takes d / scale of real time and
// then moves the clock on by d, so everything between two waits happens at
// one instant. Each move is kept with the real time it was made, to tell at
// which of its instants something happened.
#pragma once
#include "commands/monitor_timing.hpp"
#include "core/timeout.hpp"

#include <chrono>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace tavrin::test {

class ScaledClock {
 public:
  using Clock = std::chrono::steady_clock;

  explicit ScaledClock(double scale) : state_(std::make_shared<State>()), scale_(scale) {}

  commands::MonitorTime time() const {
    auto state = state_;
    const double scale = scale_;
    return {
        .now = [state] { return state->now(); },
        .sleep = [state, scale](Clock::duration wait) -> boost::asio::awaitable<void> {
          co_await core::sleep_for(std::chrono::duration_cast<Clock::duration>(wait / scale));
          state->move(wait);
        },
    };
  }

  // The clock's time now, from its start.
  Clock::duration elapsed() const { return state_->now() - State::kStart; }

  // The clock's time, from its start, at the real instant `when`.
  Clock::duration at(Clock::time_point when) const {
    std::lock_guard lock(state_->mutex);
    Clock::duration time{0};
    for (const auto& [real, moved_to] : state_->moves)
      if (real <= when) time = moved_to - State::kStart;
    return time;
  }

 private:
  struct State {
    static constexpr Clock::time_point kStart{std::chrono::hours(1)};
    std::mutex mutex;
    Clock::time_point time = kStart;
    std::vector<std::pair<Clock::time_point, Clock::time_point>> moves;

    Clock::time_point now() {
      std::lock_guard lock(mutex);
      return time;
    }
    void move(Clock::duration by) {
      std::lock_guard lock(mutex);
      time += by;
      moves.emplace_back(Clock::now(), time);
    }
  };

  std::shared_ptr<State> state_;
  double scale_;
};

}  // namespace tavrin::test

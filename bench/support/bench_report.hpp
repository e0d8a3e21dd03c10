// The figures a latency benchmark reports over its timed rounds: the total as
// the iteration's manual time, and the median, 99th percentile and maximum as
// counters in microseconds (or milliseconds).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ratio>
#include <string>
#include <type_traits>
#include <vector>

namespace tavrin::bench_support {

using Clock = std::chrono::steady_clock;

template <typename Period = std::micro>
void report(benchmark::State& state, std::vector<Clock::duration> times) {
  static_assert(std::is_same_v<Period, std::micro> || std::is_same_v<Period, std::milli>);
  const std::string unit = std::is_same_v<Period, std::micro> ? "_us" : "_ms";
  std::sort(times.begin(), times.end());
  auto scaled = [](Clock::duration d) { return std::chrono::duration<double, Period>(d).count(); };
  Clock::duration total{};
  for (auto t : times) total += t;
  state.SetIterationTime(std::chrono::duration<double>(total).count());
  state.counters["median" + unit] = scaled(times[times.size() / 2]);
  state.counters["p99" + unit] = scaled(times[times.size() * 99 / 100]);
  state.counters["max" + unit] = scaled(times.back());
}

}  // namespace tavrin::bench_support

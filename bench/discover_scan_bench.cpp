// A full scan of one /24 in which 251 of the 253 hosts are silent (no device
// behind the addresses, so nothing answers and every probe runs to its time
// limit; the other two refuse at once), inside network namespaces made for the
// run. Needs root.
//
// The limits bound it: a silent host holds permits for 2 x 350 ms (HTTP, two
// connects), 450 ms (VISCA over UDP), 350 ms (raw VISCA) and 350 ms
// (hcrop), 1.85 permit-seconds in all; 253 hosts on 96 permits take at
// least 253 x 1.85 / 96 = 4.88 s, and at most 11 rounds of 24 hosts x 700 ms
// = 7.7 s when every round waited for its slowest host. WS-Discovery's 2.75 s
// runs alongside.
#include <benchmark/benchmark.h>

#include "core/runtime.hpp"
#include "discover/discover_cameras.hpp"
#include "support/netns.hpp"
#include "support/run_async.hpp"

#include <chrono>
#include <unistd.h>

namespace {

using namespace tavrin;
using Clock = std::chrono::steady_clock;

void BM_ScanSilent24(benchmark::State& state) {
  std::string why_not;
  auto pair = test::NetnsPair::create(why_not);
  if (!pair) {
    state.SkipWithError(why_not.c_str());
    return;
  }
  for (auto _ : state) {
    double seconds = 0;
    std::size_t scanned = 0;
    test::run_in_netns(pair->first(), [&] {
      core::Runtime runtime;
      const auto started = Clock::now();
      auto scan = discover::discover_cameras(runtime.executor(), {});
      const auto result = test::run_async(runtime.executor(), std::move(scan), std::chrono::minutes(2));
      seconds = std::chrono::duration<double>(Clock::now() - started).count();
      scanned = result.scanned;
    });
    state.SetIterationTime(seconds);
    state.counters["hosts"] = static_cast<double>(scanned);
  }
  state.counters["lower_bound_s"] = 253 * 1.85 / 96;
  state.counters["upper_bound_s"] = 11 * 0.7;
}
BENCHMARK(BM_ScanSilent24)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

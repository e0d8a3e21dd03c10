// An operator's pan-tilt drive through the action executor, from the call to
// the moment its VISCA packet arrives at a bare socket standing in for the
// camera: the camcorder, ONVIF and AW slots looked at, the configuration
// copied, the poll held, the state published, the send lock taken. The
// camera's answer is sent only after the clock has stopped, so that the next
// action finds the link free.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "channel/planning/action_executor.hpp"
#include "channel/runtime/channel_runtime.hpp"
#include "core/runtime.hpp"
#include "support/bench_camera.hpp"
#include "support/bench_report.hpp"

namespace {

using namespace tavrin;
using namespace tavrin::bench_support;

constexpr int kActions = 10000;

// kActions pan-tilt drives, each timed from its start to its packet.
void BM_DrivePanTiltToPacket(benchmark::State& state) {
  BareCameraChannel bench(generic_visca_config());
  const channel::Action drive{channel::ActionType::DrivePanTilt, channel::DrivePanTilt{"upLeft", 30, 30}};
  for (auto _ : state) {
    std::vector<Clock::duration> times;
    times.reserve(kActions);
    for (int i = 0; i < kActions; ++i) {
      const auto started = Clock::now();
      auto action = start(bench.channel->strand, channel::execute_action(bench.channel, drive));
      const auto link_end = bench.camera.receive();
      times.push_back(Clock::now() - started);
      bench.camera.complete(link_end);
      action.get();
    }
    report(state, std::move(times));
  }
}
BENCHMARK(BM_DrivePanTiltToPacket)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// The two camera feature monitors at their own pace over eight stand-in Tail
// 2 cameras, for TAVRIN_MONITOR_BENCH_S seconds (default 300): the process's
// CPU time (the stand-ins' serving included) and what the monitors ask of
// each camera per pass.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "app/app_state.hpp"
#include "app/setup.hpp"
#include "commands/link_monitor.hpp"
#include "commands/stream_audio_monitor.hpp"
#include "core/runtime.hpp"
#include "peers/tail2_camera.hpp"
#include "support/quiet_app.hpp"

namespace {

using namespace tavrin;
using namespace tavrin::bench_support;
using Clock = std::chrono::steady_clock;

// An unset variable gives 300 s. Text that atoll cannot parse gives 0.
std::chrono::seconds run_time() {
  const char* text = std::getenv("TAVRIN_MONITOR_BENCH_S");
  return std::chrono::seconds(text ? std::atoll(text) : 300);
}

// Adds user and system time, with microseconds scaled down. For example, 2 s and 500000 µs give
// 2.5 s.
double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void BM_MonitorsOverEightCameras(benchmark::State& bench_state) {
  Folders folders{"monitor-bench"};
  std::array<test::Tail2Camera, 8> cameras;
  std::string channels;
  for (std::size_t i = 0; i < cameras.size(); ++i)
    channels += (i ? "," : "") + std::string(R"({"id":)") + std::to_string(i + 1) +
                R"(,"protocolKind":"obsbotTail2","isEnabled":true,"host":")" + cameras[i].host() + "\"}";
  std::filesystem::create_directories(folders.root / "config" / "com.kelmworks.tavrin2");
  std::ofstream(folders.root / "config" / "com.kelmworks.tavrin2" / "desk.json") << R"({"channels":[)" << channels
                                                                                   << "]}";
  core::Runtime runtime{2};
  app::AppHandle handle{std::make_shared<QuietShell>(), &runtime, std::make_shared<app::StateRegistry>()};
  app::SetupOptions options;
  options.stream_audio_monitor = [](std::shared_ptr<app::AppState> state) {
    return commands::run_stream_audio_monitor_task(std::move(state));
  };
  options.link_monitor = [](std::shared_ptr<app::AppState> state) {
    return commands::run_link_monitor_task(std::move(state));
  };
  // Setup runs inside the timed iteration, so start-up work counts in both the wall time and the
  // CPU time.
  for (auto _ : bench_state) {
    const double cpu_before = cpu_seconds();
    const auto started = Clock::now();
    if (auto done = app::setup_application(handle, std::vector<std::string>{"tavrin"}, options); !done)
      throw std::runtime_error(done.error());
    std::this_thread::sleep_for(run_time());
    const double wall = std::chrono::duration<double>(Clock::now() - started).count();
    // CPU time is read before shut_down, so shutdown work is left out of cpu_s and cpu_percent.
    const double cpu = cpu_seconds() - cpu_before;
    app::shut_down(handle, std::chrono::seconds(10));
    bench_state.SetIterationTime(wall);

    double passes = 0, requests = 0, measurements = 0;
    // On each camera, every GET of the audio volume path counts as one pass and every GET of "/"
    // as one link measurement. All requests of any kind are summed.
    for (const auto& camera : cameras) {
      passes += static_cast<double>(camera.count("GET", "/camera/sdk/audio/input/volume"));
      measurements += static_cast<double>(camera.count("GET", "/"));
      requests += static_cast<double>(camera.requests().size());
    }
    bench_state.counters["cpu_s"] = cpu;
    bench_state.counters["cpu_percent"] = 100 * cpu / wall;
    // Total passes over eight cameras divided by 8 gives the mean per camera.
    bench_state.counters["passes"] = passes / cameras.size();
    // All requests divided by all passes. For example, 800 requests over 200 passes gives 4.
    bench_state.counters["requests_per_camera_pass"] = requests / passes;
    bench_state.counters["link_measurements"] = measurements;
  }
}
BENCHMARK(BM_MonitorsOverEightCameras)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();

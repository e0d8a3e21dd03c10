// The strip meters with no page: eight cameras whose NDI sources (the stand-in
// runtime) send 48 kHz stereo audio, listened to for a minute by the
// application as set up at start-up. Reported: the CPU time of the meter
// threads and of the whole process, as a share of one core, and the
// "ndi-levels" events a second; then the same desk without sources (an idle
// desk), whose events should be none.
//
//   build/bench/bench_ndi_meters_bench   (TAVRIN_BENCH_SECONDS, default 60)
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/app_state.hpp"
#include "app/setup.hpp"
#include "core/runtime.hpp"
#include "platform/data_folders.hpp"
#include "support/quiet_app.hpp"

namespace {

using namespace tavrin;
using namespace tavrin::bench_support;
using nlohmann::json;
namespace fs = std::filesystem;

// Counts the level events and drops everything.
class CountingShell : public QuietShell {
 public:
  bool emit_text(std::string_view event, std::string_view) override {
    if (event == "ndi-levels") levels.fetch_add(1, std::memory_order_relaxed);
    return true;
  }
  std::atomic<std::uint64_t> levels{0};
};

std::chrono::seconds measured_time() {
  const char* text = std::getenv("TAVRIN_BENCH_SECONDS");
  return std::chrono::seconds(text ? std::max(1, std::atoi(text)) : 60);
}

// CPU seconds of this process's threads whose name starts with `prefix`
// (all threads for an empty prefix).
double thread_cpu_seconds(const std::string& prefix) {
  const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
  double total = 0;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (!name.starts_with(prefix)) continue;
    std::ifstream stat(task.path() / "stat");
    std::string line;
    std::getline(stat, line);
    // Fields after the parenthesised name: state is field 3, utime 14, stime 15.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::vector<std::string> fields{std::istream_iterator<std::string>(rest), {}};
    if (fields.size() > 12) total += (std::stod(fields[11]) + std::stod(fields[12])) / ticks;
  }
  return total;
}

double process_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

json eight_cameras(bool with_sources) {
  json channels = json::array();
  for (int i = 1; i <= 8; ++i) {
    json channel = {{"id", i}, {"name", "Cam " + std::to_string(i)}, {"isEnabled", true}};
    if (with_sources) channel["ndiSource"] = "CAM " + std::to_string(i) + " (bench)";
    channels.push_back(channel);
  }
  return {{"channels", channels}};
}

json eight_sources() {
  json list = json::array();
  for (int i = 1; i <= 8; ++i)
    list.push_back({{"name", "CAM " + std::to_string(i) + " (bench)"}, {"url", "127.0.0.1:" + std::to_string(5960 + i)}});
  return {{"sources", {{{"afterMs", 0}, {"list", list}}}},
          {"audio", {{"sampleRate", 48000}, {"channels", 2}, {"samples", 960}, {"level", 0.5}}}};
}

// Runs the application on `desk` for the measured time; reports the meters'
// and the process's share of a core and the level events a second.
void run_desk(benchmark::State& state, bool with_sources) {
  Folders folders{"ndi-meters-bench"};
  const fs::path scenario = folders.root / "scenario.json";
  std::ofstream(scenario) << eight_sources().dump();
  setenv("TAVRIN_NDI_STAND_IN", scenario.c_str(), 1);
  const fs::path stand_in = fs::read_symlink("/proc/self/exe").parent_path() / "ndi-stand-in" / "v6";
  setenv("NDI_RUNTIME_DIR_V6", stand_in.c_str(), 1);
  const auto desk = platform::desk_json_path().value();
  fs::create_directories(desk.parent_path());
  std::ofstream(desk) << eight_cameras(with_sources).dump();

  auto shell = std::make_shared<CountingShell>();
  core::Runtime runtime{2};
  app::AppHandle handle{shell, &runtime, std::make_shared<app::StateRegistry>()};
  if (auto done = app::setup_application(handle, std::vector<std::string>{"tavrin"}); !done)
    throw std::runtime_error(done.error());

  // Let the receivers find their sources before measuring.
  std::this_thread::sleep_for(std::chrono::seconds(5));
  const auto seconds = measured_time();
  for (auto _ : state) {
    const double meters_before = thread_cpu_seconds("ndi-meter-");
    const double process_before = process_cpu_seconds();
    const auto levels_before = shell->levels.load();
    std::this_thread::sleep_for(seconds);
    const double span = static_cast<double>(seconds.count());
    state.counters["meter_threads_core_pct"] = 100 * (thread_cpu_seconds("ndi-meter-") - meters_before) / span;
    state.counters["process_core_pct"] = 100 * (process_cpu_seconds() - process_before) / span;
    state.counters["levels_per_s"] = static_cast<double>(shell->levels.load() - levels_before) / span;
  }
  handle.tasks->close(std::chrono::seconds(5));
}

void BM_MetersEightSources(benchmark::State& state) { run_desk(state, true); }
void BM_MetersIdleDesk(benchmark::State& state) { run_desk(state, false); }

BENCHMARK(BM_MetersEightSources)->Name("meters/eight_sources")->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_MetersIdleDesk)->Name("meters/idle_desk")->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

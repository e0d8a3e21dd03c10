// A large clip copied from a stand-in Tail 2's card into a temporary folder,
// by the download and by curl on the same address. Counters: bytes per
// second, and for the download the most resident memory beyond what the
// process held before it (sampled at each progress report). The clip's size
// is TAVRIN_ALBUM_BENCH_BYTES (default 2 GiB); the folder must have room for
// one copy.
#include <benchmark/benchmark.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "camera/clip_download.hpp"
#include "core/runtime.hpp"
#include "peers/tail2_camera.hpp"
#include "support/test_support.hpp"

namespace {

using namespace tavrin;
using Clock = std::chrono::steady_clock;

const std::string kClip = "100MEDIA/VID_0001.MP4";

std::uint64_t clip_size() {
  const char* text = std::getenv("TAVRIN_ALBUM_BENCH_BYTES");
  return text ? std::stoull(text) : 2ull << 30;
}

std::uint64_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t size = 0;
  std::uint64_t resident = 0;
  statm >> size >> resident;
  return resident * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

struct Camera {
  Camera() { camera.album().put("/camera/album/SD/0/" + kClip, {.size = clip_size(), .piece = 1024 * 1024}); }
  std::string url() const { return "http://" + camera.host() + "/camera/album/SD/0/" + kClip; }
  test::Tail2Camera camera;
};

void BM_ClipDownload(benchmark::State& state) {
  Camera camera;
  core::Runtime runtime;
  test::TempDir dir;
  const std::uint64_t before = resident_bytes();
  std::atomic<std::uint64_t> most{before};
  auto progress = [&](std::uint64_t, std::uint64_t) {
    const std::uint64_t now = resident_bytes();
    if (now > most.load()) most = now;
  };
  double seconds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    camera::ClipDownload clip{.host = camera.camera.host(), .path = kClip, .dir = dir.path()};
    auto saved = boost::asio::co_spawn(runtime.executor(), camera::download_clip(clip, runtime.blocking(), progress),
                                       boost::asio::use_future)
                     .get();
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!saved) state.SkipWithError(saved.error().c_str());
    std::filesystem::remove(dir.path() / "VID_0001.MP4");
  }
  state.counters["bytes_per_second"] = static_cast<double>(clip_size()) / seconds;
  state.counters["resident_growth_bytes"] = static_cast<double>(most.load() - before);
}

void BM_CurlDownload(benchmark::State& state) {
  Camera camera;
  test::TempDir dir;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const std::string command = "curl -sSf -o '" + (dir.path() / "curl.MP4").string() + "' '" + camera.url() + "'";
    if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::filesystem::remove(dir.path() / "curl.MP4");
  }
  state.counters["bytes_per_second"] = static_cast<double>(clip_size()) / seconds;
}

BENCHMARK(BM_ClipDownload)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurlDownload)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

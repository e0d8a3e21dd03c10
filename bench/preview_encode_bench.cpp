// What one preview message costs: a 1920 x 1080 RGBA camera picture made into
// the main picture (with and without focus peaking 3), a thumbnail and a 2x2
// grid tile, and the JPEG step alone on the main picture's scaled RGB. The
// scaled pictures are also written as PPM files beside the working folder so
// that `tjbench main-1280x720.ppm 80 -subsamp 420` measures the same step.
//
//   build/bench/bench_preview_encode_bench [--benchmark_min_time=2]
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <random>

#include "ndi/preview_encoder.hpp"

namespace {

using namespace tavrin::ndi;

// A camera-like picture: soft gradients, fine texture, hard edges and noise.
const std::vector<std::uint8_t>& camera_picture() {
  static const std::vector<std::uint8_t> bytes = [] {
    std::vector<std::uint8_t> out(1920 * 1080 * 4);
    std::mt19937 noise(7);
    std::uniform_int_distribution<int> grain(-6, 6);
    for (int y = 0; y < 1080; ++y)
      for (int x = 0; x < 1920; ++x) {
        const double shade = 0.5 + 0.4 * std::sin(x / 140.0) * std::cos(y / 90.0);
        const bool block = ((x / 96) + (y / 72)) % 5 == 0;
        const bool lines = (x % 240 < 120) && ((x / 3 + y / 3) % 2 == 0);
        const int base = static_cast<int>(shade * 220) + (block ? 30 : 0) + (lines ? 18 : 0);
        std::uint8_t* p = out.data() + (static_cast<std::size_t>(y) * 1920 + x) * 4;
        p[0] = static_cast<std::uint8_t>(std::clamp(base + grain(noise) + 20, 0, 255));
        p[1] = static_cast<std::uint8_t>(std::clamp(base + grain(noise), 0, 255));
        p[2] = static_cast<std::uint8_t>(std::clamp(base / 2 + grain(noise) + 40, 0, 255));
        p[3] = 255;
      }
    return out;
  }();
  return bytes;
}

PreviewPicture picture() { return {camera_picture(), 1920, 1080, 1920 * 4, lib::kFourccRgba}; }

std::shared_ptr<std::atomic<std::uint8_t>> level(std::uint8_t value) {
  return std::make_shared<std::atomic<std::uint8_t>>(value);
}

void write_ppm(const RgbPicture& rgb, const std::string& name) {
  std::ofstream out(name, std::ios::binary);
  out << "P6\n" << rgb.width << ' ' << rgb.height << "\n255\n";
  out.write(reinterpret_cast<const char*>(rgb.pixels.data()), static_cast<std::streamsize>(rgb.pixels.size()));
}

void encode(benchmark::State& state, const EncodeProfile& profile, const std::string& name) {
  PreviewEncoder encoder("bench-encode");
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto message = encoder.encode_preview_frame(picture(), profile);
    bytes = message->size();
    benchmark::DoNotOptimize(message);
  }
  state.counters["message_bytes"] = static_cast<double>(bytes);
  const auto rgb = encoder.scale_and_mark(picture(), profile);
  write_ppm(*rgb, name + "-" + std::to_string(rgb->width) + "x" + std::to_string(rgb->height) + ".ppm");
}

void BM_EncodeMain(benchmark::State& state) { encode(state, main_picture_profile(level(0)), "main"); }
void BM_EncodeMainPeaking3(benchmark::State& state) { encode(state, main_picture_profile(level(3)), "peaking3"); }
void BM_EncodeThumbnail(benchmark::State& state) { encode(state, thumbnail_profile(0, nullptr), "thumbnail"); }
void BM_EncodeGrid(benchmark::State& state) {
  encode(state, with_grid_values(thumbnail_profile(0, std::make_shared<std::atomic<bool>>(true))), "grid");
}

// The JPEG step alone, on the main picture's scaled RGB.
void BM_JpegStepMain(benchmark::State& state) {
  PreviewEncoder encoder("bench-encode");
  const auto rgb = encoder.scale_and_mark(picture(), main_picture_profile(level(0)));
  JpegCompressor jpeg;
  std::vector<std::uint8_t> out;
  for (auto _ : state) {
    out.clear();
    jpeg.compress(*rgb, 80, out);
    benchmark::DoNotOptimize(out.data());
  }
}

BENCHMARK(BM_EncodeMain)->Name("encode/main")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EncodeMainPeaking3)->Name("encode/main_peaking3")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EncodeThumbnail)->Name("encode/thumbnail")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EncodeGrid)->Name("encode/grid")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JpegStepMain)->Name("jpeg_step/main")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

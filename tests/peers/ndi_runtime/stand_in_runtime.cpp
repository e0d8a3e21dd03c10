// A stand-in for the NDI runtime library, built as "libndi.so.6". What it
// offers comes from the scenario file named by TAVRIN_NDI_STAND_IN, read when
// the runtime is initialised and when a finder is made:
//
//   {
//     "callLog": "/path/calls.log",       every call appended as one line
//     "finderFails": false,               the finder is refused (null)
//     "sources": [                        the finder's list over time, each step
//       {"afterMs": 0, "list": [          from that many ms after its creation
//         {"name": "cam B", "url": "10.0.0.2:5961"},
//         {"nameHex": "ff41", "url": null}      raw bytes; null: a null pointer
//       ]}
//     ],
//     "captureError": false,              every capture reports an error
//     "video": {"width": 64, "height": 36, "fourcc": "RGBA", "fps": 25,
//               "rgba": [255, 0, 0, 255],
//               "stride": 256,                bytes a row (default: the row's own)
//               "burst": 1,                   frames queued at once each time one is due
//               "noData": false,              frames without a data pointer
//               "lowest": {"width": 32, "height": 18}},   the size at bandwidth 0
//     "audio": {"sampleRate": 48000, "channels": 2, "samples": 960, "level": 0.5,
//               "fourcc": "FLTp",             another code gives 16-bit interleaved samples
//               "nan": false,                 every sample not a number
//               "stopAfterMs": 1000},         no audio that long after the connect
//     "bySource": {"CAM A": {"video": …, "audio": …}}   what a receiver connected to
//                                          that source name gets instead
//   }
//
// A frame's buffer holds at most 16 MiB whatever size it claims. Receivers
// deliver video and audio only while connected to a source. A receiver makes
// its video and audio frames once when it connects and hands out the same
// buffers every time, so that the stand-in costs the receiving program next
// to nothing; freeing a frame leaves its buffer to the receiver. Build
// variants: STAND_IN_INITIALIZE_FAILS makes NDIlib_initialize return false,
// STAND_IN_WITHOUT_RECV_CONNECT leaves out NDIlib_recv_connect.
#include "ndi/ndi_lib.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace lib = tavrin::ndi::lib;

namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

Json read_scenario() {
  const char* path = std::getenv("TAVRIN_NDI_STAND_IN");
  if (path == nullptr) return Json::object();
  std::ifstream in(path);
  Json scenario = Json::parse(in, nullptr, false);
  return scenario.is_object() ? scenario : Json::object();
}

void record_call(const Json& scenario, const std::string& line) {
  static std::mutex mutex;
  if (!scenario.contains("callLog")) return;
  std::lock_guard lock(mutex);
  std::ofstream(scenario["callLog"].get<std::string>(), std::ios::app) << line << '\n';
}

void record_call(const std::string& line) { record_call(read_scenario(), line); }

std::string show(const char* text) { return text ? '"' + std::string(text) + '"' : "null"; }

// A text of the scenario: "key" as a string or null, or "keyHex" as raw bytes.
std::optional<std::string> scenario_text(const Json& entry, const std::string& key) {
  if (entry.contains(key + "Hex")) {
    const std::string hex = entry[key + "Hex"].get<std::string>();
    std::string bytes;
    for (std::size_t at = 0; at + 1 < hex.size(); at += 2)
      bytes.push_back(static_cast<char>(std::stoi(hex.substr(at, 2), nullptr, 16)));
    return bytes;
  }
  if (!entry.contains(key) || entry[key].is_null()) return std::nullopt;
  return entry[key].get<std::string>();
}

struct Finder {
  Json steps;
  Clock::time_point created = Clock::now();
  std::ptrdiff_t returned_step = -1;
  std::vector<std::optional<std::string>> texts;
  std::vector<lib::Source> sources;

  long elapsed_ms() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - created).count();
  }
  std::ptrdiff_t current_step() const {
    std::ptrdiff_t step = -1;
    for (std::size_t at = 0; at < steps.size(); ++at)
      if (steps[at].value("afterMs", 0L) <= elapsed_ms()) step = static_cast<std::ptrdiff_t>(at);
    return step;
  }
  std::optional<long> next_step_ms() const {
    std::optional<long> next;
    for (const auto& step : steps) {
      long at = step.value("afterMs", 0L);
      if (at > elapsed_ms() && (!next || at < *next)) next = at;
    }
    return next;
  }
};

constexpr std::size_t kMaxBufferBytes = std::size_t{16} << 20;

std::uint32_t fourcc_of(const std::string& text) {
  return text.size() == 4 ? lib::fourcc(text[0], text[1], text[2], text[3]) : 0;
}

// A video frame and the buffer its data points into (none without data).
struct BuiltVideo {
  lib::VideoFrameV2 frame{};
  std::unique_ptr<std::uint8_t[]> buffer;
};

BuiltVideo build_video(const Json& video, int bandwidth) {
  BuiltVideo built;
  lib::VideoFrameV2& frame = built.frame;
  const Json size_entry = bandwidth == 0 && video.contains("lowest") ? video["lowest"] : video;
  frame.xres = size_entry.value("width", 64);
  frame.yres = size_entry.value("height", 36);
  frame.fourcc = fourcc_of(video.value("fourcc", std::string("RGBA")));
  frame.frame_rate_n = video.value("fps", 25);
  frame.frame_rate_d = 1;
  const int bytes_per_pixel = frame.fourcc == lib::kFourccUyvy ? 2 : 4;
  frame.line_stride_in_bytes = size_entry.value("stride", frame.xres * bytes_per_pixel);
  if (video.value("noData", false)) return built;
  const long long claimed = static_cast<long long>(frame.line_stride_in_bytes) * frame.yres;
  const std::size_t size = claimed <= 0 ? 4 : std::min(static_cast<std::size_t>(claimed), kMaxBufferBytes);
  built.buffer = std::make_unique_for_overwrite<std::uint8_t[]>(size);
  frame.data = built.buffer.get();
  std::vector<int> pixel = video.value("rgba", std::vector<int>());
  if (pixel.empty()) pixel = {128, 128, 128, 255};
  // The pattern repeated over one block, then the block copied on: quick
  // enough for full-size pictures in a debug build.
  const std::size_t block = std::min(size, pixel.size() * 1024);
  for (std::size_t at = 0; at < block; ++at) frame.data[at] = static_cast<std::uint8_t>(pixel[at % pixel.size()]);
  for (std::size_t at = block; at < size; at += block) std::memcpy(frame.data + at, frame.data, std::min(block, size - at));
  return built;
}

// An audio frame and its samples.
struct BuiltAudio {
  lib::AudioFrameV3 frame{};
  std::unique_ptr<float[]> samples;
};

BuiltAudio build_audio(const Json& audio) {
  BuiltAudio built;
  lib::AudioFrameV3& frame = built.frame;
  frame.sample_rate = audio.value("sampleRate", 48000);
  frame.no_channels = audio.value("channels", 2);
  frame.no_samples = audio.value("samples", 960);
  frame.fourcc = fourcc_of(audio.value("fourcc", std::string("FLTp")));
  const std::size_t count = static_cast<std::size_t>(frame.no_channels) * static_cast<std::size_t>(frame.no_samples);
  // Whole floats either way, so that one buffer type holds both formats.
  built.samples = std::make_unique_for_overwrite<float[]>(count);
  float* samples = built.samples.get();
  const float level = audio.value("nan", false) ? std::numeric_limits<float>::quiet_NaN() : audio.value("level", 0.5f);
  if (frame.fourcc == lib::kFourccFltp) {
    frame.channel_stride_in_bytes = frame.no_samples * static_cast<int>(sizeof(float));
    std::fill(samples, samples + count, level);
  } else {
    frame.channel_stride_in_bytes = 0;
    auto* pcm = reinterpret_cast<std::int16_t*>(samples);
    std::fill(pcm, pcm + count, static_cast<std::int16_t>(level * 32767));
  }
  frame.data = reinterpret_cast<std::uint8_t*>(samples);
  return built;
}

struct Receiver {
  Json scenario;
  int bandwidth = 100;
  Clock::time_point connected_at = Clock::now();
  Clock::time_point next_video = Clock::now();
  Clock::time_point next_audio = Clock::now();
  int queued_video = 0;  // burst frames still to hand out at once
  // What the connected source sends, made at the connect.
  std::optional<BuiltVideo> video;
  int burst = 1;
  std::optional<BuiltAudio> audio;
  std::optional<std::chrono::milliseconds> audio_stop;

  // Connects to the source named `source` (none: nullopt) and makes its frames.
  void connect(const std::optional<std::string>& source) {
    connected_at = next_video = next_audio = Clock::now();
    queued_video = 0;
    video.reset();
    audio.reset();
    audio_stop.reset();
    if (!source) return;
    const Json video_entry = entry(*source, "video");
    if (video_entry.is_object()) {
      video = build_video(video_entry, bandwidth);
      burst = video_entry.value("burst", 1);
    }
    const Json audio_entry = entry(*source, "audio");
    if (audio_entry.is_object()) {
      audio = build_audio(audio_entry);
      if (const long stop = audio_entry.value("stopAfterMs", -1L); stop >= 0) audio_stop = std::chrono::milliseconds(stop);
    }
  }

 private:
  // The scenario's entry `key` for `source`.
  Json entry(const std::string& source, const std::string& key) const {
    if (scenario.contains("bySource") && scenario["bySource"].contains(source))
      return scenario["bySource"][source].value(key, Json());
    return scenario.value(key, Json());
  }
};

Clock::duration period(double seconds) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) bool NDIlib_initialize() {
  record_call("NDIlib_initialize");
#ifdef STAND_IN_INITIALIZE_FAILS
  return false;
#else
  return true;
#endif
}

__attribute__((visibility("default"))) lib::FindInstance NDIlib_find_create_v2(const lib::FindCreate* settings) {
  std::ostringstream line;
  line << "NDIlib_find_create_v2 local=" << (settings && settings->show_local_sources) << " groups="
       << show(settings ? settings->groups : nullptr) << " extra=" << show(settings ? settings->extra_ips : nullptr);
  record_call(line.str());
  const Json scenario = read_scenario();
  if (scenario.value("finderFails", false)) return nullptr;
  // Programs never destroy their finder: the library keeps every one.
  static std::mutex mutex;
  static std::vector<std::unique_ptr<Finder>> finders;
  auto finder = std::make_unique<Finder>();
  finder->steps = scenario.value("sources", Json::array());
  std::lock_guard lock(mutex);
  return finders.emplace_back(std::move(finder)).get();
}

__attribute__((visibility("default"))) bool NDIlib_find_wait_for_sources(lib::FindInstance instance,
                                                                         std::uint32_t timeout_ms) {
  record_call("NDIlib_find_wait_for_sources " + std::to_string(timeout_ms));
  auto& finder = *static_cast<Finder*>(instance);
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (finder.current_step() == finder.returned_step && Clock::now() < deadline) {
    auto until = deadline;
    if (auto next = finder.next_step_ms()) until = std::min(until, finder.created + std::chrono::milliseconds(*next));
    std::this_thread::sleep_until(until);
  }
  return finder.current_step() != finder.returned_step;
}

__attribute__((visibility("default"))) const lib::Source* NDIlib_find_get_current_sources(lib::FindInstance instance,
                                                                                          std::uint32_t* count) {
  record_call("NDIlib_find_get_current_sources");
  auto& finder = *static_cast<Finder*>(instance);
  finder.returned_step = finder.current_step();
  finder.texts.clear();
  finder.sources.clear();
  if (finder.returned_step >= 0) {
    for (const auto& entry : finder.steps[static_cast<std::size_t>(finder.returned_step)].value("list", Json::array())) {
      finder.texts.push_back(scenario_text(entry, "name"));
      finder.texts.push_back(scenario_text(entry, "url"));
    }
  }
  for (std::size_t at = 0; at + 1 < finder.texts.size(); at += 2) {
    const auto& name = finder.texts[at];
    const auto& url = finder.texts[at + 1];
    finder.sources.push_back({name ? name->c_str() : nullptr, url ? url->c_str() : nullptr});
  }
  if (count) *count = static_cast<std::uint32_t>(finder.sources.size());
  return finder.sources.empty() ? nullptr : finder.sources.data();
}

__attribute__((visibility("default"))) lib::RecvInstance NDIlib_recv_create_v3(const lib::RecvCreateV3* settings) {
  std::ostringstream line;
  line << "NDIlib_recv_create_v3 name=" << show(settings->recv_name)
       << " color=" << static_cast<int>(settings->color_format)
       << " bandwidth=" << static_cast<int>(settings->bandwidth) << " fields=" << settings->allow_video_fields;
  record_call(line.str());
  auto* receiver = new Receiver;
  receiver->scenario = read_scenario();
  receiver->bandwidth = static_cast<int>(settings->bandwidth);
  return receiver;
}

__attribute__((visibility("default"))) void NDIlib_recv_destroy(lib::RecvInstance instance) {
  record_call("NDIlib_recv_destroy");
  delete static_cast<Receiver*>(instance);
}

#ifndef STAND_IN_WITHOUT_RECV_CONNECT
__attribute__((visibility("default"))) void NDIlib_recv_connect(lib::RecvInstance instance, const lib::Source* source) {
  record_call("NDIlib_recv_connect " + (source ? show(source->name) + " " + show(source->url) : "null"));
  auto& receiver = *static_cast<Receiver*>(instance);
  receiver.connect(source ? std::optional<std::string>(source->name ? source->name : "") : std::nullopt);
}
#endif

__attribute__((visibility("default"))) lib::FrameType NDIlib_recv_capture_v3(lib::RecvInstance instance,
                                                                             lib::VideoFrameV2* video,
                                                                             lib::AudioFrameV3* audio,
                                                                             lib::MetadataFrame*,
                                                                             std::uint32_t timeout_ms) {
  auto& receiver = *static_cast<Receiver*>(instance);
  if (receiver.scenario.value("captureError", false)) return lib::FrameType::Error;
  const bool wants_video = video && receiver.video && receiver.bandwidth != 10;
  const bool audio_stopped = receiver.audio_stop && Clock::now() - receiver.connected_at >= *receiver.audio_stop;
  const bool wants_audio = audio && receiver.audio && !audio_stopped;
  if (wants_video && receiver.queued_video > 0) {
    --receiver.queued_video;
    *video = receiver.video->frame;
    return lib::FrameType::Video;
  }
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  if (!wants_video && !wants_audio) {
    std::this_thread::sleep_until(deadline);
    return lib::FrameType::None;
  }
  const bool video_first = wants_video && (!wants_audio || receiver.next_video <= receiver.next_audio);
  const auto due = video_first ? receiver.next_video : receiver.next_audio;
  if (due > deadline) {
    std::this_thread::sleep_until(deadline);
    return lib::FrameType::None;
  }
  std::this_thread::sleep_until(due);
  if (video_first) {
    *video = receiver.video->frame;
    // A receiver that falls behind misses frames rather than queueing them.
    receiver.next_video = std::max(due + period(1.0 / std::max(1, video->frame_rate_n)), Clock::now());
    receiver.queued_video = std::max(0, receiver.burst - 1);
    return lib::FrameType::Video;
  }
  *audio = receiver.audio->frame;
  receiver.next_audio =
      std::max(due + period(static_cast<double>(audio->no_samples) / std::max(1, audio->sample_rate)), Clock::now());
  return lib::FrameType::Audio;
}

__attribute__((visibility("default"))) void NDIlib_recv_free_video_v2(lib::RecvInstance instance,
                                                                      const lib::VideoFrameV2*) {
  record_call(static_cast<Receiver*>(instance)->scenario, "NDIlib_recv_free_video_v2");
}

__attribute__((visibility("default"))) void NDIlib_recv_free_audio_v3(lib::RecvInstance instance,
                                                                      const lib::AudioFrameV3*) {
  record_call(static_cast<Receiver*>(instance)->scenario, "NDIlib_recv_free_audio_v3");
}

}  // extern "C"

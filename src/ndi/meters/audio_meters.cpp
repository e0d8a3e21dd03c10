/*
 * Runs eight receiver threads, one per camera. Each follows its SourceSlot in MeterSet, captures
 * audio and writes levels into MeterLevels. The coroutine task loads the runtime on the blocking
 * pool, starts the threads and then repeats Meters::cycle every timing.cycle. While the page link
 * is ready, the cycle empties every slot and clears the levels. Otherwise it re-resolves channel
 * sources at most once per timing.resolve and emits the fresh levels as "ndi-levels". MeterThreads
 * raises the stop flag and joins the threads however the task ends.
 */
#include "ndi/meters/audio_meters.hpp"

#include "core/run_blocking.hpp"
#include "core/timeout.hpp"
#include "ndi/audio_levels.hpp"
#include "ndi/ndi_log.hpp"
#include "ndi/page_link.hpp"
#include "ndi/preview_receiver.hpp"
#include "ndi/source_resolution.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

#include <string>
#include <vector>

namespace tavrin::ndi {
namespace {

using Clock = std::chrono::steady_clock;

// The running meter threads; raising the flag and joining them on the way
// out, however the task ends.
struct MeterThreads {
  std::atomic<bool> stop{false};
  std::vector<platform::NamedThread> threads;
  ~MeterThreads() {
    // The flag is raised before the join, so each receiver leaves its loop after its current
    // capture wait.
    stop.store(true);
    threads.clear();  // joins
  }
};

// Gives one entry per camera in camera order, null where there is no fresh level, so the page can
// index entries by camera.
nlohmann::ordered_json levels_payload(const std::array<std::optional<MeterLevel>, 8>& fresh) {
  nlohmann::ordered_json entries = nlohmann::ordered_json::array();
  for (const auto& level : fresh) {
    if (!level) {
      entries.push_back(nullptr);
      continue;
    }
    entries.push_back({{"channels", level->channels},
                       {"peak", {level->peakL, level->peakR}},
                       {"rms", {level->rmsL, level->rmsR}}});
  }
  return entries;
}

// The cycle's own state.
class Meters {
 public:
  Meters(NdiEngine& engine, MeterSet& meters, const MeterTiming& timing)
      : engine_(engine), meters_(meters), timing_(timing), last_resolution_(timing.now() - timing.resolve) {}

  boost::asio::awaitable<void> cycle() {
    const Clock::time_point now = timing_.now();
    if (page_link_is_ready(*engine_.page_link(), now)) {
      // active_ records whether the meters are the ones listening; only its changes are logged.
      if (active_) {
        active_ = false;
        for (std::size_t camera = 0; camera < 8; ++camera) {
          set_meter_source(meters_.slots[camera], std::nullopt);
          meters_.levels.clear(camera);
        }
        engine_.log().append("meters: the NDI layout has them");
      }
      co_return;
    }
    if (!active_) {
      active_ = true;
      engine_.log().append("meters: listening for audio only");
    }
    if (now - last_resolution_ >= timing_.resolve) {
      last_resolution_ = now;
      auto resolving = resolve_channel_sources(engine_);
      const auto sources = co_await std::move(resolving);
      // sources holds one optional per camera, and the number present is logged only when it
      // changes. last_count_ starts empty, so the first count is always logged.
      const auto count = static_cast<std::size_t>(std::ranges::count_if(sources, [](const auto& s) { return s.has_value(); }));
      if (count != last_count_) {
        last_count_ = count;
        engine_.log().append("meters: " + std::to_string(count) + " camera(s) to listen to");
      }
      // Each camera's slot gets its resolved source or none; its receiver notices the change
      // through the slot's generation.
      for (std::size_t camera = 0; camera < 8; ++camera) set_meter_source(meters_.slots[camera], sources[camera]);
    }
    publish(timing_.now());
  }

 private:
  void publish(Clock::time_point now) {
    std::array<std::optional<MeterLevel>, 8> fresh;
    bool any = false;
    const auto levels = meters_.levels.copy();
    for (std::size_t camera = 0; camera < 8; ++camera) {
      const MeterLevel& level = levels[camera];
      // Skips a level never captured or at least timing.fresh old; with fresh at 500 ms, a level
      // captured 600 ms ago is dropped. A capture time later than now is treated as fresh.
      if (!level.captured || (*level.captured <= now && now - *level.captured >= timing_.fresh)) continue;
      fresh[camera] = level;
      any = true;
    }
    // When every level is stale nothing is emitted, rather than eight nulls.
    if (any) engine_.shell().emit("ndi-levels", levels_payload(fresh));
  }

  NdiEngine& engine_;
  MeterSet& meters_;
  const MeterTiming& timing_;
  bool active_ = false;
  Clock::time_point last_resolution_;
  std::optional<std::size_t> last_count_;
};

}  // namespace

void run_meter_receiver(const NdiRuntime& runtime, MeterSet& meters, std::size_t camera, const std::atomic<bool>& stop,
                        const NdiEngine& engine, const MeterTiming& timing) {
  const std::string name = "Tavrin meter " + std::to_string(camera + 1);
  // The receiver is created with no source and is pointed at one later through connect_receiver;
  // the bandwidth asks for audio only.
  const lib::RecvCreateV3 settings{.source_to_connect_to = {nullptr, nullptr},
                                   .color_format = lib::ColorFormat::RgbxRgba,
                                   .bandwidth = lib::Bandwidth::AudioOnly,
                                   .allow_video_fields = false,
                                   .recv_name = name.c_str()};
  lib::RecvInstance receiver = runtime.recv_create_v3(&settings);
  // Without a receiver the thread ends and this camera never gets levels.
  if (receiver == nullptr) return;
  const std::string prefix = "meter " + std::to_string(camera) + ": ";
  SourceSlot& slot = meters.slots[camera];
  std::optional<std::uint64_t> seen;
  bool heard = false;
  AudioLevelAccumulator levels(timing.now());
  // The capture timeout also bounds how long a raised stop waits to be noticed.
  const auto wait_ms = static_cast<std::uint32_t>(timing.capture.count());
  while (!stop.load()) {
    // seen starts empty, so the first pass always connects; after that, the receiver reconnects
    // only when the slot's generation changes.
    if (seen != slot.generation()) {
      const SourceSlot::Copy copy = slot.copy();
      connect_receiver(runtime.recv_connect, receiver, copy.source);
      engine.log().append(prefix + (copy.source ? "listening to " + copy.source->name : "nothing to listen to"));
      // Clearing here keeps publish from showing the previous source's last level.
      if (!copy.source) meters.levels.clear(camera);
      seen = copy.generation;
      // Resetting heard lets the log note the first audio of each new source.
      heard = false;
    }
    lib::VideoFrameV2 video{};
    lib::AudioFrameV3 audio{};
    const lib::FrameType type = runtime.recv_capture_v3(receiver, &video, &audio, nullptr, wait_ms);
    if (type == lib::FrameType::Video) {
      // Video frames are freed at once; only audio is measured.
      runtime.recv_free_video_v2(receiver, &video);
    } else if (type == lib::FrameType::Audio) {
      if (!heard) {
        engine.log().append(prefix + "hearing audio");
        heard = true;
      }
      accumulate_audio_levels(levels, audio);
      // The frame is freed right after accumulation, since only the running sums are kept.
      runtime.recv_free_audio_v3(receiver, &audio);
      const Clock::time_point now = timing.now();
      // Message bytes 2..6 are channels, peak L, peak R, RMS L and RMS R; captured is stamped with
      // now so the task can judge freshness.
      if (auto message = build_level_message(levels, static_cast<std::uint8_t>(camera), now))
        meters.levels.set(camera, {.captured = now,
                                   .peakL = (*message)[3],
                                   .peakR = (*message)[4],
                                   .rmsL = (*message)[5],
                                   .rmsR = (*message)[6],
                                   .channels = (*message)[2]});
    }
  }
  runtime.recv_destroy(receiver);
}

boost::asio::awaitable<void> run_meters_task(std::shared_ptr<NdiEngine> engine, std::shared_ptr<MeterSet> meters,
                                             boost::asio::thread_pool& blocking, MeterTiming timing) {
  auto starting = [engine] {
    (void)ensure_finder_and_list_sources(*engine);
    return load_ndi_runtime(*engine);
  };
  auto loaded = co_await core::run_blocking(blocking, std::move(starting));
  if (!loaded) co_return;
  const std::shared_ptr<const NdiRuntime> runtime = std::move(*loaded);

  // running is declared after runtime, so its destructor joins the threads, which use runtime by
  // reference, before runtime is released.
  MeterThreads running;
  for (std::size_t camera = 0; camera < 8; ++camera) {
    auto thread = engine->start_thread()("ndi-meter-" + std::to_string(camera), [&, camera] {
      run_meter_receiver(*runtime, *meters, camera, running.stop, *engine, timing);
    });
    // The threads already started are stopped and joined on the way out.
    if (!thread) co_return;
    running.threads.push_back(std::move(*thread));
  }

  Meters cycle(*engine, *meters, timing);
  // The loop ends only when the coroutine is aborted; each pass awaits the cycle and then sleeps
  // timing.cycle.
  for (;;) {
    auto work = cycle.cycle();
    co_await std::move(work);
    auto pause = core::sleep_for(timing.cycle);
    co_await std::move(pause);
  }
}

}  // namespace tavrin::ndi

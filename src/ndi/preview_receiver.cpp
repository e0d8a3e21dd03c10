/*
 * Runs one preview receiver on its own thread through a private Receiving object. run creates the
 * runtime receiver at the profile's bandwidth and starts the encoder thread. It then loops through
 * bandwidth, source, capture and rate until the set's flag is raised. Video is drained down to the
 * newest queued frame, recorded in the stats, and copied into the FrameHandoff only when the
 * slot's interval has passed and the page link is ready. Audio feeds the level accumulator, whose
 * message goes to the page. On exit the handoff is stopped before the encoder is joined, and the
 * receiver is destroyed last.
 */
#include "ndi/preview_receiver.hpp"

#include "ndi/audio_levels.hpp"
#include "ndi/frame_handoff.hpp"
#include "ndi/frame_rate.hpp"
#include "ndi/ndi_log.hpp"
#include "ndi/page_link.hpp"
#include "ndi/preview_encoder_loop.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace tavrin::ndi {
namespace {

using Clock = std::chrono::steady_clock;

// The largest picture a preview copies: an 8K picture with room to spare.
constexpr std::uint64_t kMaxPictureBytes = std::uint64_t{256} << 20;
// Bounds how long one loop pass can block, so a raised flag, a new bandwidth or a new source is
// seen within about 100 ms even with no input.
constexpr std::uint32_t kCaptureWaitMs = 100;
// Keeps a receiver whose capture keeps failing from spinning the loop.
constexpr auto kErrorPause = std::chrono::milliseconds(100);

std::string receiver_name(std::uint8_t slot) {
  // Slot 8 is the main picture; slots 0..7 are numbered from one, so slot 0 is "Tavrin 1".
  return slot == 8 ? std::string("Tavrin main") : "Tavrin " + std::to_string(slot + 1);
}

std::string hex(std::uint32_t value) {
  char text[16];
  // Used only in the first-frame log line; "0x" plus at most eight hex digits fits the 16 bytes.
  std::snprintf(text, sizeof text, "0x%x", value);
  return text;
}

// The C string the runtime gets for a name or url: empty when it holds a NUL.
const char* c_text(const std::string& text) { return text.find('\0') == std::string::npos ? text.c_str() : ""; }

class Receiving {
 public:
  explicit Receiving(const PreviewReceiver& setup)
      : setup_(setup),
        runtime_(*setup.runtime),
        engine_(*setup.engine),
        link_(*engine_.page_link()),
        prefix_("recv " + std::to_string(setup.slot) + ": ") {}

  void run() {
    // bandwidth_ is set to the wanted value before create, so the first follow_bandwidth pass
    // finds them equal and does not re-create the receiver.
    const EncodeProfile wanted = wanted_profile();
    bandwidth_ = wanted.bandwidth;
    receiver_ = create(bandwidth_);
    // Returns before any encoder thread exists, so there is nothing to stop or join.
    if (receiver_ == nullptr) return;
    // When the thread cannot be started, encoder is empty: reception still runs, and only the join
    // below is skipped.
    auto encoder = engine_.start_thread()("ndi-encode-" + std::to_string(setup_.slot), [this] {
      run_preview_encoder("ndi-encode-" + std::to_string(setup_.slot), setup_.profile, handoff_, *setup_.stats,
                          engine_);
    });
    // Both the level window and the rate window start here, after setup, so the first second is
    // not shortened by creation time.
    levels_ = AudioLevelAccumulator(Clock::now());
    window_start_ = Clock::now();
    while (!setup_.flag->load()) {
      if (!follow_bandwidth()) break;
      follow_source();
      capture();
      count_rate();
    }
    // Stop must come before join: the encoder runs until the handoff is marked stopped, so joining
    // first would wait for ever.
    handoff_.stop();
    if (encoder) encoder->join();
    // receiver_ is null when follow_bandwidth destroyed it and the runtime refused a new one.
    if (receiver_ != nullptr) runtime_.recv_destroy(receiver_);
  }

 private:
  // The profile with the grid values while a thumbnail's grid flag is set.
  EncodeProfile wanted_profile() const { return setup_.slot < 8 ? with_grid_values(setup_.profile) : setup_.profile; }

  lib::RecvInstance create(lib::Bandwidth bandwidth) const {
    const std::string name = receiver_name(setup_.slot);
    // The receiver starts connected to nothing; follow_source connects it. RGBX/RGBA output is
    // what handoff_size assumes with its 4 bytes per pixel.
    const lib::RecvCreateV3 settings{.source_to_connect_to = {nullptr, nullptr},
                                     .color_format = lib::ColorFormat::RgbxRgba,
                                     .bandwidth = bandwidth,
                                     .allow_video_fields = false,
                                     .recv_name = name.c_str()};
    return runtime_.recv_create_v3(&settings);
  }

  // False when the receiver had to be re-created and the runtime refused.
  bool follow_bandwidth() {
    const EncodeProfile wanted = wanted_profile();
    // Read on every pass, so a changed profile (such as the grid values) changes the hand-off rate
    // without a restart.
    interval_ = wanted.min_interval;
    if (wanted.bandwidth == bandwidth_) return true;
    // The old receiver is destroyed before the new one is made; if creation fails, receiver_ stays
    // null and run ends the loop.
    runtime_.recv_destroy(receiver_);
    bandwidth_ = wanted.bandwidth;
    receiver_ = create(bandwidth_);
    if (receiver_ == nullptr) return false;
    engine_.log().append(prefix_ + "now " +
                         (bandwidth_ == lib::Bandwidth::Highest ? "a full picture" : "a small picture"));
    // An empty generation never equals the slot's, so the next follow_source connects the new
    // receiver to the current source.
    seen_generation_.reset();
    return true;
  }

  void follow_source() {
    // seen_generation_ starts at 0, so a slot whose generation is still 0 counts as already
    // followed and is not connected.
    if (seen_generation_ == setup_.source->generation()) return;
    // The generation stored below is the one read with this copy, not the one compared above, so a
    // change between the two reads is not lost.
    const SourceSlot::Copy copy = setup_.source->copy();
    if (copy.source)
      engine_.log().append(prefix_ + "connecting to " + copy.source->name + " (" +
                           (copy.source->url.empty() ? std::string("by name") : copy.source->url) + ")");
    else
      engine_.log().append(prefix_ + "disconnected");
    connect_receiver(runtime_.recv_connect, receiver_, copy.source);
    ReceiverStats& stats = *setup_.stats;
    stats.set_source(copy.source ? copy.source->name : std::string());
    // Zeroing the figures keeps the page from showing the previous source's frame time, rate and
    // shown count against the new name.
    stats.last_frame.store(0);
    stats.fps.store(0);
    stats.shown.store(0);
    first_frame_seen_ = false;
    seen_generation_ = copy.generation;
  }

  void capture() {
    lib::VideoFrameV2 video{};
    lib::AudioFrameV3 audio{};
    // Error pauses; a timeout or any other frame type falls to default and the loop goes on.
    switch (runtime_.recv_capture_v3(receiver_, &video, &audio, nullptr, kCaptureWaitMs)) {
      case lib::FrameType::Error:
        std::this_thread::sleep_for(kErrorPause);
        break;
      case lib::FrameType::Audio:
        take_audio(audio);
        send_levels(Clock::now());
        break;
      case lib::FrameType::Video:
        take_video(video);
        break;
      default:
        break;
    }
  }

  void take_audio(const lib::AudioFrameV3& audio) {
    accumulate_audio_levels(levels_, audio);
    // Each audio frame is freed right after its levels are taken; nothing keeps a pointer into it.
    runtime_.recv_free_audio_v3(receiver_, &audio);
  }

  void take_video(lib::VideoFrameV2 held) {
    // frames_ counts every video frame received, including those the loop below drops, so fps is
    // the reception rate, not the hand-off rate.
    ++frames_;
    // Only the newest of what is queued goes on.
    for (;;) {
      lib::VideoFrameV2 video{};
      lib::AudioFrameV3 audio{};
      // A zero wait only takes what is already queued; the loop ends at the first pass with
      // neither video nor audio.
      const lib::FrameType type = runtime_.recv_capture_v3(receiver_, &video, &audio, nullptr, 0);
      if (type == lib::FrameType::Video) {
        // The older frame is freed before it is replaced, so every dropped frame is returned to
        // the runtime.
        runtime_.recv_free_video_v2(receiver_, &held);
        held = video;
        ++frames_;
      } else if (type == lib::FrameType::Audio) {
        take_audio(audio);
      } else {
        break;
      }
    }
    if (!first_frame_seen_)
      engine_.log().append(prefix_ + "first frame " + std::to_string(held.xres) + "x" + std::to_string(held.yres) +
                           " fourcc " + hex(held.fourcc));
    const auto now = Clock::now();
    ReceiverStats& stats = *setup_.stats;
    stats.width.store(held.xres);
    stats.height.store(held.yres);
    // The +1 keeps 0 meaning "no frame" even for a frame at the engine's base instant.
    stats.last_frame.store(engine_.millis_since_base(now) + 1);
    // last_handoff_ only moves when a picture is handed off, so frames skipped for a busy page do
    // not push the next hand-off back.
    if ((!last_handoff_ || now - *last_handoff_ >= interval_) && page_link_is_ready(link_, now)) {
      last_handoff_ = now;
      hand_off(held);
    }
    // Freeing after hand_off is possible because hand_off copies the bytes into its own buffer.
    runtime_.recv_free_video_v2(receiver_, &held);
    first_frame_seen_ = true;
    // Levels go out after video too, so they keep flowing while the video drain loop swallows
    // queued audio.
    send_levels(now);
  }

  void hand_off(const lib::VideoFrameV2& frame) {
    // For 1920x1080 with stride 7680: 4 x 1920 + 7680 x 1079 = 8,294,400 bytes, i.e. the last row
    // without its padding.
    const auto size = handoff_size(frame.xres, frame.yres, frame.line_stride_in_bytes);
    if (!size || frame.data == nullptr) return;
    std::vector<std::uint8_t> bytes = handoff_.spare_buffer();
    // assign replaces the spare buffer's contents and keeps its capacity when it is already large
    // enough.
    bytes.assign(frame.data, frame.data + *size);
    HandedPicture picture{.bytes = std::move(bytes),
                          .width = frame.xres,
                          .height = frame.yres,
                          .stride = frame.line_stride_in_bytes,
                          .fourcc = frame.fourcc};
    handoff_.put(std::move(picture));
  }

  void send_levels(Clock::time_point now) {
    if (!page_link_is_ready(link_, now)) return;
    // Thumbnails tag levels with their own slot; the main picture uses the engine's selected slot.
    const std::uint8_t camera = setup_.slot < 8 ? setup_.slot : engine_.selected_slot();
    // Sends only when the accumulator yields a message for this moment.
    if (auto message = build_level_message(levels_, camera, now)) send_to_page(link_, *message);
  }

  void count_rate() {
    const auto now = Clock::now();
    if (now - window_start_ < std::chrono::seconds(1)) return;
    // Frames are divided by the window's real length in seconds, which is a little over one second
    // since the check runs once per loop pass.
    setup_.stats->fps.store(per_second(frames_, std::chrono::duration<double>(now - window_start_).count()));
    frames_ = 0;
    window_start_ = now;
  }

  const PreviewReceiver& setup_;
  const NdiRuntime& runtime_;
  NdiEngine& engine_;
  PageLink& link_;
  const std::string prefix_;
  lib::RecvInstance receiver_ = nullptr;
  lib::Bandwidth bandwidth_ = lib::Bandwidth::Lowest;
  std::chrono::milliseconds interval_{0};
  FrameHandoff handoff_;
  AudioLevelAccumulator levels_;
  std::optional<std::uint64_t> seen_generation_{0};
  bool first_frame_seen_ = false;
  // Empty until the first hand-off, so the first frame after start goes on at once.
  std::optional<Clock::time_point> last_handoff_;
  Clock::time_point window_start_;
  std::uint64_t frames_ = 0;
};

}  // namespace

void connect_receiver(lib::RecvConnectFn* connect, lib::RecvInstance receiver, const std::optional<NdiSource>& source) {
  if (!source) {
    connect(receiver, nullptr);
    return;
  }
  // The record points into `source`'s strings, which stay alive for the call; an empty url becomes
  // null so the runtime connects by name.
  const lib::Source record{c_text(source->name), source->url.empty() ? nullptr : c_text(source->url)};
  connect(receiver, &record);
}

std::optional<std::uint64_t> handoff_size(std::int32_t width, std::int32_t height, std::int32_t stride) {
  // Pictures smaller than 2x2 and negative strides are refused before any unsigned arithmetic.
  if (width < 2 || height < 2 || stride < 0) return std::nullopt;
  const auto w = static_cast<std::uint64_t>(width);
  const auto h = static_cast<std::uint64_t>(height);
  const auto s = static_cast<std::uint64_t>(stride);
  // A stride must hold at least one row of 4-byte pixels.
  if (s < 4 * w) return std::nullopt;
  // Each factor is below 2^31, so neither product nor the sum can wrap.
  const std::uint64_t size = 4 * w + s * (h - 1);
  // The limit is 256 MiB, 268,435,456 bytes; larger sizes are refused rather than copied.
  if (size > kMaxPictureBytes) return std::nullopt;
  return size;
}

// The Receiving object lives on this thread's stack for the whole run.
void run_preview_receiver(const PreviewReceiver& receiver) { Receiving(receiver).run(); }

}  // namespace tavrin::ndi

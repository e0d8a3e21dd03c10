/*
 * The body of one encoder thread. It takes the latest picture from the handoff, encodes it with
 * the grid values current at that moment, and sends it to the page. For the main picture it also
 * cuts the covered slot's thumbnail, at most once per `cut_interval`. It gives the picture's bytes
 * back, and about once a second it publishes rates and mean times into the receiver's stats. It
 * returns when the handoff reports a stop with no picture waiting.
 */
#include "ndi/preview_encoder_loop.hpp"

#include "ndi/frame_rate.hpp"
#include "ndi/ndi_engine.hpp"
#include "ndi/page_link.hpp"

#include <algorithm>
#include <limits>

namespace tavrin::ndi {
namespace {

using Clock = std::chrono::steady_clock;

std::uint32_t mean_micros(std::chrono::nanoseconds sum, std::uint64_t count) {
  if (count == 0) return 0;
  // Whole microseconds a frame, capped at the largest 32-bit value.
  const auto micros = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(sum).count()) / count;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(micros, std::numeric_limits<std::uint32_t>::max()));
}

// Counts and sums of one statistics window.
struct Window {
  Clock::time_point start = Clock::now();
  std::uint64_t shown = 0;
  std::uint64_t thumbnails = 0;
  std::chrono::nanoseconds encode_sum{0};
  std::chrono::nanoseconds send_sum{0};
};

}  // namespace

void run_preview_encoder(const std::string& name, const EncodeProfile& profile, FrameHandoff& handoff,
                         ReceiverStats& stats, NdiEngine& engine, EncoderTiming timing) {
  PreviewEncoder encoder(name);
  PageLink& link = *engine.page_link();
  const bool main_picture = profile.tag == 8;
  Window window;
  // Backdated so that the first main picture may cut a thumbnail at once.
  Clock::time_point last_cut = Clock::now() - timing.cut_interval;
  for (;;) {
    auto taken = handoff.take();
    if (!taken.picture) {
      if (taken.stopped) return;
      // Waits for a wake or for `timing.wait`, whichever comes first. A picture taken alongside a
      // stop is still encoded, and the loop ends on the next empty take.
      handoff.wait_for_wake(taken.wake_count, timing.wait);
      taken = handoff.take();
      if (!taken.picture && taken.stopped) return;
    }
    if (taken.picture) {
      const HandedPicture& handed = *taken.picture;
      const PreviewPicture picture{handed.bytes, handed.width, handed.height, handed.stride, handed.fourcc};
      const EncodeProfile current = with_grid_values(profile);
      const auto began = Clock::now();
      if (auto message = encoder.encode_preview_frame(picture, current)) {
        const auto made = Clock::now();
        send_picture_to_page(link, *message);
        // Encode time and send time are measured separately, and only for frames that produced a
        // message, matching the `shown` count used as their divisor.
        window.encode_sum += made - began;
        window.send_sum += Clock::now() - made;
        ++window.shown;
      }
      // Read for every frame; 8 means no slot is covered.
      const std::uint8_t covered = engine.covered_slot();
      if (main_picture && covered < 8 && Clock::now() - last_cut >= timing.cut_interval) {
        last_cut = Clock::now();
        if (auto cut = encoder.encode_preview_frame(picture, cut_thumbnail_profile(covered, current.bandwidth))) {
          send_picture_to_page(link, *cut);
          ++window.thumbnails;
        }
      }
      // Done last because `picture` and both encodes read these bytes.
      handoff.give_back(std::move(taken.picture->bytes));
    }
    const auto now = Clock::now();
    if (now - window.start >= std::chrono::seconds(1)) {
      // Rates use the window's measured length, not exactly one second.
      const double seconds = std::chrono::duration<double>(now - window.start).count();
      stats.shown.store(per_second(window.shown, seconds));
      stats.encode_us.store(mean_micros(window.encode_sum, window.shown));
      stats.send_us.store(mean_micros(window.send_sum, window.shown));
      stats.thumb_fps.store(per_second(window.thumbnails, seconds));
      // Starts a new window at `now` with every count and sum at zero.
      window = Window{now};
    }
  }
}

}  // namespace tavrin::ndi

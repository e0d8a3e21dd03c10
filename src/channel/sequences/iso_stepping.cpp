/*
 * Drives a VISCA camera's gain towards iso_target one step command at a time. Each turn rereads
 * the target and the cached gainRaw, sends an up or down step, then polls until gainRaw changes.
 * The loop ends when the target is gone or reached, a send fails, the camera does not move, or the
 * step limit is hit. Cleanup then clears iso_target, holds the Gain reading, lowers iso_stepping
 * and publishes.
 */
#include "channel/sequences/iso_stepping.hpp"

#include "channel/readings/reading_hold.hpp"
#include "channel/readings/reading_query.hpp"
#include "channel/runtime/state_publication.hpp"
#include "core/timeout.hpp"
#include "transport/visca/visca_commands.hpp"
#include "transport/visca/visca_link.hpp"

#include <optional>
#include <string>

namespace tavrin::channel {
namespace {

using transport::ViscaInquiryKind;

boost::asio::awaitable<std::optional<std::uint32_t>> read_iso_target(ChannelRuntime& runtime) {
  co_return runtime.iso_target;
}

boost::asio::awaitable<std::int32_t> read_gain_raw(ChannelRuntime& runtime) {
  co_return runtime.state.gainRaw;
}

// Asks the camera for its gain until it differs from `before`; false when it
// never did.
boost::asio::awaitable<bool> wait_for_gain_change(std::shared_ptr<ChannelRuntime> runtime, std::int32_t before) {
  const auto& timing = runtime->timing.sequences;
  // At most gain_step_checks queries, each after a gain_step_check pause; each query refreshes
  // state.gainRaw for the comparison with the value before the step.
  for (int check = 0; check < timing.gain_step_checks; ++check) {
    co_await core::sleep_for(timing.gain_step_check);
    co_await query_camera_reading(runtime, ViscaInquiryKind::Gain, true);
    if (co_await read_gain_raw(*runtime) != before) co_return true;
  }
  co_return false;
}

boost::asio::awaitable<void> report_gain_stuck(ChannelRuntime& runtime) {
  // The raw gain is shown as hundreds of ISO, so a raw 16 reads as ISO 1600; the 64-bit product
  // cannot overflow.
  const std::int64_t iso = std::int64_t{runtime.state.gainRaw} * 100;
  runtime.state.lastError = "Camera would not move gain past ISO " + std::to_string(iso);
  co_return;
}

}  // namespace

boost::asio::awaitable<void> iso_stepping_task(std::shared_ptr<ChannelRuntime> runtime,
                                               std::shared_ptr<transport::ViscaLink> link) {
  for (int step = 0; step < runtime->timing.sequences.gain_steps; ++step) {
    const auto target = co_await read_iso_target(*runtime);
    if (!target) break;
    const std::int32_t before = co_await read_gain_raw(*runtime);
    // Both sides are widened to 64 bits so the unsigned target and signed gain compare by value.
    if (std::int64_t{before} == std::int64_t{*target}) break;
    const bool up = std::int64_t{*target} > std::int64_t{before};
    const auto stepped = co_await transport::send_visca_command(link, transport::build_visca_gain_step(up));
    if (!stepped) break;
    if (!co_await wait_for_gain_change(runtime, before)) {
      co_await report_gain_stuck(*runtime);
      break;
    }
  }
  runtime->iso_target.reset();
  co_await hold_reading(runtime, ViscaInquiryKind::Gain, runtime->timing.sequences.hold_after_sequence);
  runtime->iso_stepping = false;
  publish_channel_state(*runtime);
}

}  // namespace tavrin::channel

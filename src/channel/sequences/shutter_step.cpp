/*
 * Stores a clamped shutter target and keeps at most one convergence task per channel. A raised
 * converging_shutter flag means the running task picks up the new target, so no second task
 * starts. Before a task starts, Shutter readings are suppressed and the state is published.
 */
#include "channel/sequences/shutter_step.hpp"

#include "channel/planning/exposure_ranges.hpp"
#include "channel/planning/store_steps.hpp"
#include "channel/runtime/state_publication.hpp"
#include "channel/sends/send_path.hpp"
#include "channel/sequences/exposure_sequence_tasks.hpp"
#include "channel/visca/visca_link_slot.hpp"

#include <algorithm>

namespace tavrin::channel {

std::int32_t shutter_target_for(desk::ProtocolKind kind, std::int32_t code) {
  const auto range = shutter_code_range(kind);
  // Example: a code above the kind's highest becomes the highest, so target, stored code and
  // convergence agree.
  return std::clamp(code, range.lowest, range.highest);
}

boost::asio::awaitable<void> apply_shutter(std::shared_ptr<ChannelRuntime> runtime, std::int32_t code) {
  const desk::ChannelConfig config = co_await read_channel_config(runtime);
  const std::int32_t target = shutter_target_for(config.protocolKind, code);
  runtime->shutter_target = static_cast<std::uint32_t>(target);
  co_await store_state_field(runtime, &ChannelState::shutterCode, target);
  // Without a VISCA link only the state changes.
  if (const auto link = co_await take_visca_link(runtime); !link) co_return;
  hold_polling_until(*runtime, runtime->timing.sequences.poll_hold_after_shutter);
  // The running convergence reads the new target after its pass.
  if (std::exchange(runtime->converging_shutter, true)) co_return;
  runtime->reading_control.suppressed.insert(transport::ViscaInquiryKind::Shutter);
  publish_channel_state(*runtime);
  co_await start_shutter_convergence(std::move(runtime));
}

ChannelStep shutter_step(std::int32_t code) {
  return sequence_step(apply_shutter, code);
}

}  // namespace tavrin::channel

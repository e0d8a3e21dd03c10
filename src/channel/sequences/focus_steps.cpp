/*
 * Implements the focus appliers, and each one stores the requested value in the channel state
 * before sending it. When current_link yields an AW target, automatic focus goes there. Otherwise
 * it goes out as a VISCA command with reading kind FocusMode, and switching to manual then waits a
 * configured moment before querying the lens position. The step builders wrap each applier for the
 * planner.
 */
#include "channel/sequences/focus_steps.hpp"

#include "channel/aw/aw_send.hpp"
#include "channel/planning/store_steps.hpp"
#include "channel/readings/reading_query.hpp"
#include "channel/runtime/state_publication.hpp"
#include "channel/sends/step_sends.hpp"
#include "core/timeout.hpp"
#include "transport/visca/visca_commands.hpp"

#include <algorithm>
#include <optional>
#include <string>

namespace tavrin::channel {

boost::asio::awaitable<void> apply_focus_auto(std::shared_ptr<ChannelRuntime> runtime, bool automatic) {
  co_await store_state_field(runtime, &ChannelState::focusAuto, automatic);
  // An AW target takes precedence: its outcome is recorded and the state published here, and the
  // VISCA path is skipped entirely.
  if (auto target = co_await current_link(runtime)) {
    std::string command = automatic ? "OAF:1" : "OAF:0";
    const auto outcome = co_await send_aw_in_turn(*target, std::move(command));
    record_step_outcome(*runtime, outcome);
    publish_channel_state(*runtime);
    co_return;
  }
  co_await send_single_command(transport::build_visca_focus_mode(automatic), runtime, ReadingKind::FocusMode);
  // Only the switch to manual reads the lens position back.
  if (automatic) co_return;
  co_await core::sleep_for(runtime->timing.send.focus_position_readback);
  co_await query_camera_reading(std::move(runtime), ReadingKind::FocusPosition, true);
}

boost::asio::awaitable<void> apply_focus_position(std::shared_ptr<ChannelRuntime> runtime, std::int32_t position) {
  // Example: 130 becomes 100 and -5 becomes 0, the same value in state and in the command.
  const std::int32_t clamped = std::clamp(position, 0, 100);
  co_await store_state_field(runtime, &ChannelState::focusPosition, clamped);
  co_await send_single_command(transport::build_visca_focus_position(clamped), std::move(runtime), std::nullopt);
}

ChannelStep focus_auto_step(bool automatic) {
  return sequence_step(apply_focus_auto, automatic);
}

ChannelStep focus_position_step(std::int32_t position) {
  return sequence_step(apply_focus_position, position);
}

}  // namespace tavrin::channel

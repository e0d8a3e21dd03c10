/*
 * Builds copies of a channel's state for publication and folds command results and camera replies
 * into the live state. snapshot_channel_state copies the state and overlays two values kept
 * outside it: the converging-shutter flag and, while a VISCA link exists, the link's stale-reply
 * count. live_channel_state hands that snapshot coroutine to on_strand to run, and
 * publish_channel_state stores a snapshot in `published` before passing it to the emitter with the
 * channel index. describe_camera_reading decides whether a reading is held, applies it through
 * apply_camera_reading, and copies the returned white-balance manual flag back onto the runtime.
 */
#include "channel/state_publication.hpp"

#include "channel/camera_reading.hpp"
#include "channel/on_strand.hpp"
#include "transport/visca/visca_link.hpp"

#include <algorithm>

namespace tavrin::channel {

boost::asio::awaitable<ChannelState> snapshot_channel_state(std::shared_ptr<ChannelRuntime> runtime) {
  expect_on_strand(*runtime);
  ChannelState copy = runtime->state;
  copy.convergingShutter = runtime->converging_shutter;
  // Without a link the copied staleReplies is left as the stored state has it.
  if (runtime->visca_link) copy.diagnostics.staleReplies = runtime->visca_link->stale_replies();
  co_return copy;
}

boost::asio::awaitable<ChannelState> live_channel_state(std::shared_ptr<ChannelRuntime> runtime) {
  // Awaitable coroutines start suspended, so this only creates the snapshot; its body runs when
  // on_strand awaits it.
  auto snapshot = snapshot_channel_state(runtime);
  return on_strand(runtime, std::move(snapshot));
}

boost::asio::awaitable<void> publish_channel_state(std::shared_ptr<ChannelRuntime> runtime) {
  ChannelState snapshot = co_await snapshot_channel_state(runtime);
  // The store comes first because the snapshot is moved into the emitter on the next line.
  runtime->published.set(snapshot);
  runtime->emitter(runtime->index, std::move(snapshot));
}

boost::asio::awaitable<void> record_command_result(std::shared_ptr<ChannelRuntime> runtime,
                                                   std::optional<std::string> error) {
  // A success passes an empty error, which clears lastError without touching the failure count.
  if (error) ++runtime->state.diagnostics.requestsFailed;
  runtime->state.lastError = std::move(error);
  co_return;
}

boost::asio::awaitable<void> mark_reading_unsupported(std::shared_ptr<ChannelRuntime> runtime, ReadingKind kind) {
  const std::string name(transport::visca_inquiry_name(kind));
  auto& unsupported = runtime->state.diagnostics.unsupported;
  // Each inquiry name is listed once, however often the camera refuses it.
  if (std::find(unsupported.begin(), unsupported.end(), name) == unsupported.end()) unsupported.push_back(name);
  co_return;
}

bool is_reading_suppressed(const ReadingControl& control, ReadingKind kind, std::chrono::steady_clock::time_point now) {
  // Permanent suppression wins; otherwise a hold counts only strictly before its end, so with a
  // hold ending at t=10, now=10 is no longer held.
  if (control.suppressed.contains(kind)) return true;
  const auto hold = control.holds.find(kind);
  return hold != control.holds.end() && now < hold->second;
}

boost::asio::awaitable<void> describe_camera_reading(std::shared_ptr<ChannelRuntime> runtime, ReadingKind kind,
                                                     std::vector<std::uint8_t> data, bool force) {
  bool held = false;
  if (!force) {
    // A forced reading skips the check, so `held` stays false and the reading is always applied.
    held = is_reading_suppressed(runtime->reading_control, kind);
  }
  const desk::ProtocolKind protocol = runtime->config.protocolKind;
  ReadingEffects effects;
  {
    const bool wb_manual = runtime->wb_manual;
    effects = apply_camera_reading(runtime->state, kind, data, held, protocol, wb_manual);
    // The runtime's flag is written only when the applied reading changed it.
    if (effects.wb_manual != wb_manual) runtime->wb_manual = effects.wb_manual;
  }
  // The notifier runs after the state already shows the reading.
  if (effects.recording_stopped) runtime->recording_stopped_notifier(runtime->index);
  co_return;
}

}  // namespace tavrin::channel

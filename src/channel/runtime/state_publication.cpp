/*
 * Turns a channel's strand-owned state into what it publishes and applies camera readings to that
 * state, first deciding whether each reading is held. Publishing stores the copy for other
 * threads, then passes it to the emitter.
 */
#include "channel/runtime/state_publication.hpp"

#include "channel/readings/camera_reading.hpp"
#include "channel/runtime/on_strand.hpp"
#include "core/unicode.hpp"
#include "transport/visca/visca_link.hpp"

#include <algorithm>

namespace tavrin::channel {
namespace {

boost::asio::awaitable<ChannelState> snapshot_on_strand(std::shared_ptr<ChannelRuntime> runtime) {
  co_return snapshot_channel_state(*runtime);
}

}  // namespace

// Adds the values kept outside `state`: the converging-shutter flag and, only while a VISCA link
// exists, its stale-reply count; with no link, the stored count stays as it was.
ChannelState snapshot_channel_state(const ChannelRuntime& runtime) {
  expect_on_strand(runtime);
  ChannelState copy = runtime.state;
  copy.convergingShutter = runtime.converging_shutter;
  if (runtime.visca_link) copy.diagnostics.staleReplies = runtime.visca_link->stale_replies();
  return copy;
}

boost::asio::awaitable<ChannelState> live_channel_state(std::shared_ptr<ChannelRuntime> runtime) {
  auto snapshot = snapshot_on_strand(runtime);
  return on_strand(runtime, std::move(snapshot));
}

// The shared value is set before the emitter runs, so it already holds this state when the emitter
// is called.
void publish_channel_state(ChannelRuntime& runtime) {
  ChannelState snapshot = snapshot_channel_state(runtime);
  runtime.published.set(snapshot);
  runtime.emitter(runtime.index, std::move(snapshot));
}

// An empty error clears `lastError`; only an error counts as a failed request.
void record_command_result(ChannelRuntime& runtime, std::optional<std::string> error) {
  if (error) ++runtime.state.diagnostics.requestsFailed;
  runtime.state.lastError = std::move(error);
}

// Each name is listed once, however often it is marked.
void mark_reading_unsupported(ChannelRuntime& runtime, ReadingKind kind) {
  const std::string name(transport::visca_inquiry_name(kind));
  auto& unsupported = runtime.state.diagnostics.unsupported;
  if (std::find(unsupported.begin(), unsupported.end(), name) == unsupported.end()) unsupported.push_back(name);
}

// A hold ends at its time point: at exactly that time the reading is no longer suppressed.
bool is_reading_suppressed(const ReadingControl& control, ReadingKind kind, std::chrono::steady_clock::time_point now) {
  if (control.suppressed.contains(kind)) return true;
  const auto hold = control.holds.find(kind);
  return hold != control.holds.end() && now < hold->second;
}

bool speaks_to_tail2(const ChannelRuntime& runtime, std::string_view host) {
  return runtime.config.protocolKind == desk::ProtocolKind::ObsbotTail2 &&
         core::trim_white_space(runtime.config.host) == host;
}

// A Tail 2's recording reading also stays held while any switch for its trimmed host is waiting to
// start.
bool is_reading_held(const ChannelRuntime& runtime, ReadingKind kind) {
  if (is_reading_suppressed(runtime.reading_control, kind)) return true;
  return kind == ReadingKind::Record && runtime.config.protocolKind == desk::ProtocolKind::ObsbotTail2 &&
         runtime.waiting_record_switches.contains(core::trim_white_space(runtime.config.host));
}

// With `force` set, nothing is held. The white-balance mode goes into `apply_camera_reading` and
// comes back out of it, and a reading that stops recording notifies by channel index.
void describe_camera_reading(ChannelRuntime& runtime, ReadingKind kind, const std::vector<std::uint8_t>& data,
                             bool force) {
  const bool held = !force && is_reading_held(runtime, kind);
  const bool wb_manual = runtime.wb_manual;
  const ReadingEffects effects =
      apply_camera_reading(runtime.state, kind, data, held, runtime.config.protocolKind, wb_manual);
  runtime.wb_manual = effects.wb_manual;
  if (effects.recording_stopped) runtime.recording_stopped_notifier(runtime.index);
}

}  // namespace tavrin::channel

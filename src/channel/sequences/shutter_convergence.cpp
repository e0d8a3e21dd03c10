/*
 * Converges a VISCA camera's shutter on shutter_target in passes. The task repeats a pass while
 * the target changed during the last one, so mid-pass requests are honoured without a second task.
 * A pass tries the direct command unless the camera is known to refuse it, confirming by reading
 * the code back. Otherwise it reads the current code and sends one step command per code of
 * distance. It then queries the camera into the state and reports a mismatch in lastError.
 */
#include "channel/sequences/shutter_convergence.hpp"

#include "channel/planning/exposure_ranges.hpp"
#include "channel/planning/store_steps.hpp"
#include "channel/readings/camera_reading.hpp"
#include "channel/readings/reading_hold.hpp"
#include "channel/readings/reading_query.hpp"
#include "channel/runtime/state_publication.hpp"
#include "transport/visca/visca_commands.hpp"
#include "transport/visca/visca_link.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <variant>

namespace tavrin::channel {
namespace {

using transport::ViscaError;
using transport::ViscaInquiryKind;

boost::asio::awaitable<std::optional<bool>> read_direct_support(ChannelRuntime& runtime) {
  co_return runtime.state.supportsDirectShutter;
}

// The direct command, confirmed by reading the code back. True when the
// camera took it; otherwise the channel is marked as not honouring it and
// the command's own failure, if any, is returned in `failure`.
boost::asio::awaitable<bool> try_direct_shutter(std::shared_ptr<ChannelRuntime> runtime,
                                                std::shared_ptr<transport::ViscaLink> link, std::int32_t target,
                                                std::optional<ViscaError>& failure) {
  const auto sent = co_await transport::send_visca_command(link, transport::build_visca_shutter(target));
  const auto read = co_await read_shutter_code(link);
  // Honoured only when the send succeeded and an answered inquiry returns exactly the target; a
  // false verdict is cached so later passes go straight to stepping.
  const bool honoured = sent && read.answered && read.code == target;
  runtime->state.supportsDirectShutter = honoured;
  if (honoured) runtime->state.shutterCode = target;
  if (!sent) failure = sent.error();
  co_return honoured;
}

// One pass towards `target`.
boost::asio::awaitable<void> run_pass(std::shared_ptr<ChannelRuntime> runtime,
                                      std::shared_ptr<transport::ViscaLink> link, std::int32_t target) {
  const desk::ChannelConfig config = co_await read_channel_config(runtime);
  const desk::ProtocolKind kind = config.protocolKind;
  std::optional<ViscaError> failure;
  const std::optional<bool> direct = co_await read_direct_support(*runtime);
  // An unknown (empty) support flag also tries the direct command, so the first pass settles it.
  if (direct != false) {
    const bool honoured = co_await try_direct_shutter(runtime, link, target, failure);
    if (honoured) co_return;
  }

  const auto current = co_await read_shutter_code(link);
  // Without a current code the step count is unknown, so the pass ends with no final read and no
  // error.
  if (!current.answered) co_return;
  const std::int64_t distance = std::int64_t{target} - current.code;
  // A code far off the scale (a bad reply) would otherwise cost thousands of
  // steps: no pass needs more than the scale is wide.
  const auto range = shutter_code_range(kind);
  // Example: target 10 with the camera at 7 gives distance 3, three steps up; a reply of 5000 is
  // capped at the range's width.
  const std::int64_t steps = std::min<std::int64_t>(distance < 0 ? -distance : distance,
                                                    std::int64_t{range.highest} - range.lowest);
  const auto step = transport::build_visca_shutter_step(distance > 0);
  for (std::int64_t sent = 0; sent < steps; ++sent) {
    const auto stepped = co_await transport::send_visca_command(link, step);
    if (!stepped) {
      failure = stepped.error();
      break;
    }
  }
  // The forced query refreshes state.shutterCode, which the check below uses even when stepping
  // broke off early.
  co_await query_camera_reading(runtime, ViscaInquiryKind::Shutter, true);
  if (runtime->state.shutterCode == target) co_return;
  std::string error = "Shutter stopped at " + std::string(shutter_code_label(kind, runtime->state.shutterCode));
  if (failure)
    error += ": " + transport::format_visca_error(*failure) + ".";
  else
    error += "; the camera would not go to " + std::string(shutter_code_label(kind, target)) + ".";
  runtime->state.lastError = std::move(error);
}

}  // namespace

boost::asio::awaitable<ShutterReadBack> read_shutter_code(std::shared_ptr<transport::ViscaLink> link) {
  auto reply = co_await transport::send_visca_command(std::move(link),
                                                      transport::build_visca_inquiry(ViscaInquiryKind::Shutter));
  // Anything but a successful completion reads as unanswered with code 0.
  const auto* completion = reply ? std::get_if<transport::ViscaCompletion>(&*reply) : nullptr;
  if (!completion) co_return ShutterReadBack{};
  co_return ShutterReadBack{true, decode_visca_nibbles(completion->payload)};
}

boost::asio::awaitable<void> shutter_convergence_task(std::shared_ptr<ChannelRuntime> runtime,
                                                      std::shared_ptr<transport::ViscaLink> link) {
  std::optional<std::int32_t> last_pass;
  for (;;) {
    const auto target = static_cast<std::int32_t>(runtime->shutter_target);
    // Stops once a pass has run for the target still current; a target changed during the pass
    // causes one more pass.
    if (last_pass == target) break;
    last_pass = target;
    co_await run_pass(runtime, link, target);
  }
  co_await hold_reading(runtime, ViscaInquiryKind::Shutter, runtime->timing.sequences.hold_after_sequence);
  runtime->converging_shutter = false;
  publish_channel_state(*runtime);
}

}  // namespace tavrin::channel

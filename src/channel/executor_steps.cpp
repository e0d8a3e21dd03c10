/*
 * Shared steps for the executor groups: reading an action's payload, classifying protocol kinds,
 * scaling values and finishing each protocol's exchange. Every finish helper keeps one order:
 * send, record the result through record_command_result, then publish the channel state. The
 * published state therefore already carries the outcome of the exchange just made.
 */
#include "channel/executor_steps.hpp"

#include "channel/state_publication.hpp"
#include "channel/store_steps.hpp"
#include "transport/aw/aw_command.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>

namespace tavrin::channel {

bool action_flag(const Action& action) {
  const bool* value = std::get_if<bool>(&action.value);
  // Any payload that is not a bool, including a number, reads as false.
  return value && *value;
}

std::int32_t action_number(const Action& action) {
  const std::int32_t* value = std::get_if<std::int32_t>(&action.value);
  // Any payload that is not an int32 reads as 0.
  return value ? *value : 0;
}

bool is_visca_family(desk::ProtocolKind kind) {
  using desk::ProtocolKind;
  return kind == ProtocolKind::ObsbotTail2 || kind == ProtocolKind::GenericVisca || kind == ProtocolKind::KatoVision ||
         kind == ProtocolKind::ObsbotTailAir;
}

// std::lround rounds halves away from zero, so 7.5 gives 8 and -2.5 gives -3.
std::int32_t round_half_away(double value) { return static_cast<std::int32_t>(std::lround(value)); }

std::int32_t onvif_scale_15(std::int32_t value) {
  // The input is clamped to 0..100 first, so 250 gives 15 and -5 gives 0.
  return round_half_away(static_cast<double>(std::clamp(value, 0, 100)) / 100.0 * 15.0);
}

boost::asio::awaitable<void> record_onvif_result(std::shared_ptr<ChannelRuntime> runtime, core::Result<void> outcome) {
  std::optional<std::string> error;
  // A success passes an empty error, so a result is recorded whether the call succeeded or failed.
  if (!outcome) error = std::move(outcome.error());
  co_await record_command_result(std::move(runtime), std::move(error));
}

boost::asio::awaitable<void> finish_onvif_step(std::shared_ptr<ChannelRuntime> runtime, core::Result<void> outcome) {
  co_await record_onvif_result(runtime, std::move(outcome));
  co_await publish_channel_state(std::move(runtime));
}

boost::asio::awaitable<void> send_aw_direct(std::shared_ptr<ChannelRuntime> runtime,
                                            std::shared_ptr<transport::AwTarget> target, std::string command) {
  // The target is dereferenced directly, so callers pass the non-null link returned by
  // current_link.
  auto outcome = co_await transport::aw_command(*target, std::move(command));
  std::optional<std::string> error;
  if (!outcome) error = std::move(outcome.error());
  co_await record_command_result(std::move(runtime), std::move(error));
}

boost::asio::awaitable<void> finish_aw_direct(std::shared_ptr<ChannelRuntime> runtime,
                                              std::shared_ptr<transport::AwTarget> target, std::string command) {
  co_await send_aw_direct(runtime, std::move(target), std::move(command));
  co_await publish_channel_state(std::move(runtime));
}

boost::asio::awaitable<void> finish_visca_step(std::shared_ptr<ChannelRuntime> runtime, transport::ViscaPacket packet,
                                               std::optional<ReadingKind> reading) {
  co_await send_single_command(std::move(packet), runtime, reading);
  co_await publish_channel_state(std::move(runtime));
}

boost::asio::awaitable<void> finish_visca_step(std::shared_ptr<ChannelRuntime> runtime,
                                               core::Result<transport::ViscaPacket> packet,
                                               std::optional<ReadingKind> reading) {
  if (packet) co_return co_await finish_visca_step(std::move(runtime), std::move(*packet), reading);
  // When the packet could not be built, nothing is sent. Its error is recorded as the command
  // result, and the state is still published.
  co_await record_command_result(runtime, std::move(packet.error()));
  co_await publish_channel_state(std::move(runtime));
}

}  // namespace tavrin::channel

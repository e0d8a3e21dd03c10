// What the executor's action groups share: reading an action's value, the
// camera classes, and finishing an action on an ONVIF or AW camera (the
// outcome recorded in the state, then the state published).
#pragma once
#include "channel/action.hpp"
#include "channel/channel_runtime.hpp"
#include "core/result.hpp"
#include "transport/visca/visca_packet.hpp"

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tavrin::channel {

// The action's value of its kind; false or 0 when it holds another kind.
bool action_flag(const Action& action);
std::int32_t action_number(const Action& action);

// obsbotTail2, genericVisca, katoVision and obsbotTailAir: the cameras that
// take VISCA commands.
bool is_visca_family(desk::ProtocolKind kind);

// Rounded to the nearest integer, halves away from zero.
std::int32_t round_half_away(double value);

// A 0..100 value as an ONVIF camera takes it: 0..15.
std::int32_t onvif_scale_15(std::int32_t value);

// Records an ONVIF exchange's outcome: success clears lastError, a failure
// counts and becomes lastError. Does not publish.
boost::asio::awaitable<void> record_onvif_result(std::shared_ptr<ChannelRuntime> runtime, core::Result<void> outcome);

// Records the outcome and publishes: the end of an action on an ONVIF camera.
boost::asio::awaitable<void> finish_onvif_step(std::shared_ptr<ChannelRuntime> runtime, core::Result<void> outcome);

// Sends an AW command as it stands (through the CGI program its first letter
// picks) and records its outcome. Does not publish.
boost::asio::awaitable<void> send_aw_direct(std::shared_ptr<ChannelRuntime> runtime,
                                            std::shared_ptr<transport::AwTarget> target, std::string command);

// Sends the command, records its outcome and publishes: the end of an action
// on an AW camera.
boost::asio::awaitable<void> finish_aw_direct(std::shared_ptr<ChannelRuntime> runtime,
                                              std::shared_ptr<transport::AwTarget> target, std::string command);

// Sends one VISCA packet through the send path (which drops it without a
// link) and then publishes: the end of an action on a VISCA camera.
boost::asio::awaitable<void> finish_visca_step(std::shared_ptr<ChannelRuntime> runtime, transport::ViscaPacket packet,
                                               std::optional<ReadingKind> reading);
// The same for a packet its builder may refuse: a refusal is recorded as the
// command's failure, nothing is sent, and the state is published.
boost::asio::awaitable<void> finish_visca_step(std::shared_ptr<ChannelRuntime> runtime,
                                               core::Result<transport::ViscaPacket> packet,
                                               std::optional<ReadingKind> reading);

}  // namespace tavrin::channel

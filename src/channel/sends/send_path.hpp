// Sending VISCA commands to a channel's camera. A send holds the poll off for
// a moment, keeps the reading it changes from being overwritten until the
// camera is asked for it again, publishes the state before the exchange, and
// records the outcome in lastError and the diagnostics. Of several sends of
// one reading waiting for their turn only the newest goes to the camera.
// Nothing here fails towards its caller: without a VISCA link a send does
// nothing at all.
#pragma once
#include "channel/runtime/channel_runtime.hpp"
#include "transport/visca/visca_packet.hpp"
#include "transport/visca/visca_reply.hpp"

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <vector>

namespace tavrin::channel {

// Counts one more send of the reading and returns the count: the send's ticket.
std::uint64_t take_send_ticket(ChannelRuntime& runtime, ReadingKind reading);
// Whether no send of the reading has taken a ticket since `ticket`.
bool is_newest_send(ChannelRuntime& runtime, ReadingKind reading, std::uint64_t ticket);

// Holds the poll until `duration` from now, replacing any earlier deadline,
// however far off.
void hold_polling_until(ChannelRuntime& runtime, std::chrono::steady_clock::duration duration);

// Records a command's outcome: success clears lastError; a failure counts in
// requestsFailed and its text becomes lastError. Does not publish.
void record_error_reply(ChannelRuntime& runtime, const std::expected<void, transport::ViscaError>& outcome);

// Sends the packets as one command, each waiting for the camera's completion
// and stopping at the first failure. `reading` names what the command changes:
// the send is dropped when a newer send of it came in while this one waited.
boost::asio::awaitable<void> send_camera_command(std::shared_ptr<ChannelRuntime> runtime,
                                                 std::vector<transport::ViscaPacket> packets,
                                                 std::optional<ReadingKind> reading);

// Sends one packet as a command of `reading` that leaves the reading to the
// poll: dropped as above when overtaken, but neither suppressed nor read back.
boost::asio::awaitable<void> send_unsuppressed_command(std::shared_ptr<ChannelRuntime> runtime,
                                                 transport::ViscaPacket packet, ReadingKind reading);

// Sends a command that must get through (a stop): sent again at once while the
// camera does not answer, up to the timing's number of attempts. It changes
// no reading and is never dropped. The state is published once, after the
// outcome is recorded. This is the one place a stop is made sure of: here the
// camera's answer is seen, whoever sent the stop. Returns whether the channel
// had a link (and so published).
boost::asio::awaitable<bool> send_camera_command_with_reply(std::shared_ptr<ChannelRuntime> runtime,
                                                            transport::ViscaPacket packet);

// Sends one drive command (a move, or a stop that is not the operator's own)
// once. It holds the poll as any command send does, changes no reading, is
// never dropped, and publishes the state once, after the outcome is recorded:
// a drive stores nothing the page would need to see before the camera is told.
// Returns whether the channel had a link (and so published).
boost::asio::awaitable<bool> send_drive_command(std::shared_ptr<ChannelRuntime> runtime,
                                                transport::ViscaPacket packet);

}  // namespace tavrin::channel

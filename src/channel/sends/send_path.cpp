#include "channel/sends/send_path.hpp"

#include "channel/readings/reading_hold.hpp"
#include "channel/runtime/state_publication.hpp"
#include "channel/visca/visca_link_slot.hpp"
#include "transport/visca/visca_link.hpp"

#include <utility>

namespace tavrin::channel {
std::uint64_t take_send_ticket(ChannelRuntime& runtime, ReadingKind reading) {
  return ++runtime.send_counts[reading];
}

bool is_newest_send(ChannelRuntime& runtime, ReadingKind reading, std::uint64_t ticket) {
  const auto count = runtime.send_counts.find(reading);
  return count != runtime.send_counts.end() && count->second == ticket;
}

void hold_polling_until(ChannelRuntime& runtime, std::chrono::steady_clock::duration duration) {
  runtime.poll_hold_until = std::chrono::steady_clock::now() + duration;
}

void record_error_reply(ChannelRuntime& runtime, const std::expected<void, transport::ViscaError>& outcome) {
  std::optional<std::string> error;
  if (!outcome) error = transport::format_visca_error(outcome.error());
  record_command_result(runtime, std::move(error));
}

namespace {

// The exchange of a command send, a job of the channel's send queue: dropped
// when a newer send of its reading took a ticket meanwhile.
boost::asio::awaitable<void> exchange_command(std::shared_ptr<ChannelRuntime> runtime,
                                              std::shared_ptr<transport::ViscaLink> link,
                                              std::vector<transport::ViscaPacket> packets,
                                              std::optional<ReadingKind> reading, std::uint64_t ticket) {
  if (reading && !is_newest_send(*runtime, *reading, ticket)) co_return;
  const auto outcome = co_await transport::send_visca_sequence(std::move(link), std::move(packets));
  record_error_reply(*runtime, outcome);
}

// What a command send does with the reading it changes.
enum class ReadingCare : bool { LeftToPoll, Suppressed };

// Takes a ticket of the reading, holds the poll, suppresses the reading when
// asked, publishes, and queues the exchange.
boost::asio::awaitable<void> send_command(std::shared_ptr<ChannelRuntime> runtime,
                                          std::vector<transport::ViscaPacket> packets,
                                          std::optional<ReadingKind> reading, ReadingCare care) {
  auto link = co_await take_visca_link(runtime);
  if (!link) co_return;
  std::uint64_t ticket = 0;
  if (reading) ticket = take_send_ticket(*runtime, *reading);
  hold_polling_until(*runtime, runtime->timing.send.poll_hold_after_send);
  if (reading && care == ReadingCare::Suppressed) co_await suppress_reading_for_send(runtime, *reading);
  publish_channel_state(*runtime);
  auto exchange = exchange_command(runtime, std::move(link), std::move(packets), reading, ticket);
  co_await runtime->sends.run(std::move(exchange));
}

}  // namespace

boost::asio::awaitable<void> send_camera_command(std::shared_ptr<ChannelRuntime> runtime,
                                                 std::vector<transport::ViscaPacket> packets,
                                                 std::optional<ReadingKind> reading) {
  return send_command(std::move(runtime), std::move(packets), reading, ReadingCare::Suppressed);
}

boost::asio::awaitable<void> send_unsuppressed_command(std::shared_ptr<ChannelRuntime> runtime,
                                                 transport::ViscaPacket packet, ReadingKind reading) {
  std::vector<transport::ViscaPacket> packets{std::move(packet)};
  return send_command(std::move(runtime), std::move(packets), reading, ReadingCare::LeftToPoll);
}

namespace {

// Sends the packet on its own, again at once while the camera does not answer
// for up to `attempts` in all, and records the last outcome: a job of the
// channel's send queue.
boost::asio::awaitable<void> exchange_until_answered(std::shared_ptr<ChannelRuntime> runtime,
                                                     std::shared_ptr<transport::ViscaLink> link,
                                                     transport::ViscaPacket packet, int attempts) {
  transport::ViscaResult<void> outcome;
  for (int attempt = 1;; ++attempt) {
    std::vector<transport::ViscaPacket> once{packet};
    outcome = co_await transport::send_visca_sequence(link, std::move(once));
    const bool unanswered = !outcome && outcome.error().kind == transport::ViscaError::Kind::NoReply;
    if (!unanswered || attempt >= attempts) break;
  }
  record_error_reply(*runtime, outcome);
}

// Sends the packet as above, then publishes. Without a link it does nothing
// and returns false.
boost::asio::awaitable<bool> send_and_publish(std::shared_ptr<ChannelRuntime> runtime, transport::ViscaPacket packet,
                                              std::chrono::steady_clock::duration poll_hold, int attempts) {
  auto link = co_await take_visca_link(runtime);
  if (!link) co_return false;
  hold_polling_until(*runtime, poll_hold);
  auto exchange = exchange_until_answered(runtime, std::move(link), std::move(packet), attempts);
  co_await runtime->sends.run(std::move(exchange));
  publish_channel_state(*runtime);
  co_return true;
}

}  // namespace

boost::asio::awaitable<bool> send_camera_command_with_reply(std::shared_ptr<ChannelRuntime> runtime,
                                                            transport::ViscaPacket packet) {
  const auto& timing = runtime->timing.send;
  co_return co_await send_and_publish(runtime, std::move(packet), timing.poll_hold_after_stop, timing.stop_attempts);
}

boost::asio::awaitable<bool> send_drive_command(std::shared_ptr<ChannelRuntime> runtime,
                                                transport::ViscaPacket packet) {
  const auto hold = runtime->timing.send.poll_hold_after_send;
  co_return co_await send_and_publish(std::move(runtime), std::move(packet), hold, 1);
}

}  // namespace tavrin::channel

/*
 * Sends AW commands for a channel's actions. send_aw_in_turn takes the target's turn lock for a
 * batch and sends the commands one at a time. send_aw_command is the queued path for a single
 * reading change: it takes a send ticket, holds the reading and publishes. Only then does it queue
 * exchange_aw_command, which sends in turn, records the outcome and spaces the next send.
 */
#include "channel/aw/aw_send.hpp"

#include "channel/readings/reading_hold.hpp"
#include "channel/runtime/state_publication.hpp"
#include "channel/sends/send_path.hpp"
#include "core/timeout.hpp"
#include "transport/aw/aw_command.hpp"

namespace tavrin::channel {
namespace {

// The exchange of an AW send and the spacing after it, a job of the
// channel's send queue: dropped when a newer send of its reading took a
// ticket meanwhile.
boost::asio::awaitable<void> exchange_aw_command(std::shared_ptr<ChannelRuntime> runtime,
                                                 std::shared_ptr<transport::AwTarget> target, std::string command,
                                                 ReadingKind reading, std::uint64_t ticket) {
  // A newer ticket for this reading makes this command's value stale, so it is dropped before it
  // reaches the camera.
  if (!is_newest_send(*runtime, reading, ticket)) co_return;
  auto answer = co_await send_aw_in_turn(*target, std::move(command));
  // Held again from the answer onward, so the full hold runs after the camera's reply, whether the
  // send succeeded or failed.
  co_await hold_reading(runtime, reading, runtime->timing.aw.send_hold);
  std::optional<std::string> error;
  if (!answer) error = std::move(answer.error());
  record_command_result(*runtime, std::move(error));
  // Sleeping inside the queued job keeps the next queued send waiting for the spacing.
  co_await core::sleep_for(runtime->timing.aw.send_spacing);
}

}  // namespace

boost::asio::awaitable<std::vector<core::Result<std::string>>> send_aw_in_turn(const transport::AwTarget& target,
                                                                               std::vector<std::string> commands) {
  std::vector<core::Result<std::string>> answers;
  // The turn is held for the whole batch, until the coroutine returns; a failed command does not
  // stop the ones after it.
  auto turn = co_await target.turn_lock().lock();
  for (auto& command : commands) answers.push_back(co_await transport::aw_command(target, std::move(command)));
  co_return answers;
}

boost::asio::awaitable<core::Result<std::string>> send_aw_in_turn(const transport::AwTarget& target,
                                                                  std::string command) {
  std::vector<std::string> commands;
  commands.push_back(std::move(command));
  auto answers = co_await send_aw_in_turn(target, std::move(commands));
  // A batch of one command always yields exactly one result.
  co_return std::move(answers.front());
}

boost::asio::awaitable<void> send_aw_command(std::shared_ptr<ChannelRuntime> runtime,
                                             std::shared_ptr<transport::AwTarget> target, std::string command,
                                             ReadingKind reading) {
  // Taken before any wait, so a later call for the same reading gets a newer ticket and overtakes
  // this one.
  const std::uint64_t ticket = take_send_ticket(*runtime, reading);
  co_await hold_reading(runtime, reading, runtime->timing.aw.send_hold);
  publish_channel_state(*runtime);
  auto exchange = exchange_aw_command(runtime, std::move(target), std::move(command), reading, ticket);
  // The exchange coroutine only starts when the queue runs it, after the channel's earlier sends.
  co_await runtime->sends.run(std::move(exchange));
}

}  // namespace tavrin::channel

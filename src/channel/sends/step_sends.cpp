/*
 * Routes a step's send to its protocol: VISCA through the send path, AW per command or in turn,
 * ONVIF as one send-queue job, and HCROP controls without recording. Outcomes land in lastError
 * and requestsFailed through record_step_outcome or the send path, and only a VISCA drive or stop
 * reports a publication back.
 */
#include "channel/sends/step_sends.hpp"

#include "channel/aw/aw_send.hpp"
#include "channel/runtime/state_publication.hpp"
#include "channel/sends/send_path.hpp"
#include "transport/aw/aw_command.hpp"
#include "transport/hcrop/hcrop_session.hpp"
#include "transport/onvif/onvif_session.hpp"

#include <optional>
#include <string>

namespace tavrin::channel {
namespace {

// Drive and Stop send only the first packet and return whether the state was published; a plain
// command publishes before its exchange, so false is returned.
boost::asio::awaitable<bool> send_visca(std::shared_ptr<ChannelRuntime> runtime, ViscaCommand command) {
  switch (command.way) {
    case ViscaCommand::Way::Drive:
      co_return co_await send_drive_command(std::move(runtime), std::move(command.packets.front()));
    case ViscaCommand::Way::Stop:
      co_return co_await send_camera_command_with_reply(std::move(runtime), std::move(command.packets.front()));
    case ViscaCommand::Way::Command:
      break;
  }
  co_await send_camera_command(std::move(runtime), std::move(command.packets), command.reading);
  co_return false;
}

boost::asio::awaitable<void> send_aw(std::shared_ptr<ChannelRuntime> runtime, std::shared_ptr<transport::AwTarget> target,
                                     AwCommands commands) {
  if (!target) co_return;
  // With a reading, each command goes through send_aw_command tied to that reading; without one,
  // all go in turn and each answer is recorded here.
  if (commands.reading) {
    for (auto& command : commands.commands)
      co_await send_aw_command(runtime, target, std::move(command), *commands.reading);
    co_return;
  }
  const auto answers = co_await send_aw_in_turn(*target, std::move(commands.commands));
  for (const auto& answer : answers) record_step_outcome(*runtime, answer);
}

// The exchanges of one action's ONVIF requests, a job of the channel's send
// queue.
boost::asio::awaitable<void> exchange_onvif(std::shared_ptr<ChannelRuntime> runtime,
                                            std::shared_ptr<transport::OnvifSession> session, OnvifRequests requests) {
  // Every request is sent even after a failure, and each outcome is recorded on its own, so
  // lastError ends up reflecting the last one.
  for (auto& request : requests.requests) {
    const auto outcome = co_await request(*session);
    record_step_outcome(*runtime, outcome);
  }
}

}  // namespace

boost::asio::awaitable<void> send_onvif_requests(std::shared_ptr<ChannelRuntime> runtime,
                                                 std::shared_ptr<transport::OnvifSession> session,
                                                 OnvifRequests requests) {
  if (!session) co_return;
  auto exchange = exchange_onvif(runtime, std::move(session), std::move(requests));
  co_await runtime->sends.run(std::move(exchange));
}

// Tests the alternatives one by one; a VISCA send returns its own flag, and every other path
// returns false.
boost::asio::awaitable<bool> send_step(std::shared_ptr<ChannelRuntime> runtime, const StepLinks& links,
                                       StepSend send) {
  if (auto* visca = std::get_if<ViscaCommand>(&send)) co_return co_await send_visca(std::move(runtime), std::move(*visca));
  if (auto* aw = std::get_if<AwCommands>(&send)) co_await send_aw(std::move(runtime), links.aw, std::move(*aw));
  if (auto* onvif = std::get_if<OnvifRequests>(&send))
    co_await send_onvif_requests(std::move(runtime), links.onvif, std::move(*onvif));
  // HCROP goes out through the follow-up path, so its outcome is never recorded.
  if (std::holds_alternative<HcropControl>(send)) co_await send_unrecorded(links, std::move(send));
  co_return false;
}

boost::asio::awaitable<void> send_unrecorded(const StepLinks& links, StepSend send) {
  if (auto* aw = std::get_if<AwCommands>(&send); aw && links.aw)
    co_await send_aw_in_turn(*links.aw, std::move(aw->commands));
  if (auto* hcrop = std::get_if<HcropControl>(&send); hcrop && links.hcrop) {
    // A control that could not be written leaves the stored values to the next poll.
    auto sent = co_await transport::hcrop_send_camctl(links.hcrop, std::move(hcrop->command));
    (void)sent;
  }
}

}  // namespace tavrin::channel

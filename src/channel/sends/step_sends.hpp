// The sends of a step, one per protocol: each goes out on the link the step
// was planned for, and its outcome is recorded in the state.
#pragma once
#include "channel/planning/channel_step.hpp"
#include "channel/runtime/state_publication.hpp"

#include <boost/asio/awaitable.hpp>

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace tavrin::channel {

// Sends and records the outcome; returns whether the send published the
// state after its exchange (a VISCA drive or stop with a link does).
boost::asio::awaitable<bool> send_step(std::shared_ptr<ChannelRuntime> runtime, const StepLinks& links,
                                       StepSend send);

// Sends the ONVIF requests one after another, each outcome recorded, as one
// job of the channel's send queue: they leave once the exchanges queued before
// them have ended (answered or timed out), and the next job waits for their
// end. Without a session nothing is sent.
boost::asio::awaitable<void> send_onvif_requests(std::shared_ptr<ChannelRuntime> runtime,
                                                 std::shared_ptr<transport::OnvifSession> session,
                                                 OnvifRequests requests);

// Records a command's outcome (lastError, requestsFailed). Does not publish.
template <typename T>
void record_step_outcome(ChannelRuntime& runtime, const core::Result<T>& outcome) {
  std::optional<std::string> error;
  if (!outcome) error = outcome.error();
  record_command_result(runtime, std::move(error));
}

// Sends without looking at the outcome: a follow-up.
boost::asio::awaitable<void> send_unrecorded(const StepLinks& links, StepSend send);

}  // namespace tavrin::channel

/*
 * Builds the common shapes of ChannelStep, and VISCA and AW sends, for the planners.
 */
#include "channel/planning/channel_step.hpp"

namespace tavrin::channel {

ChannelStep nothing_step() {
  ChannelStep step;
  // Turning publish off sets this apart from publish_step, whose default step publishes.
  step.publish = false;
  return step;
}

ChannelStep publish_step() { return {}; }

ChannelStep stored_step(std::function<void(ChannelState&)> store) {
  ChannelStep step;
  step.store = std::move(store);
  return step;
}

ChannelStep interaction_step(bool active) {
  ChannelStep step;
  step.interacting = active;
  return step;
}

StepSend visca_send(transport::ViscaPacket packet, std::optional<ReadingKind> reading) {
  return ViscaCommand{{std::move(packet)}, reading, ViscaCommand::Way::Command};
}

void set_visca_send(ChannelStep& step, core::Result<transport::ViscaPacket> packet,
                    std::optional<ReadingKind> reading) {
  // A refused packet leaves the send empty, so the step does not reach the camera and carries the
  // builder's error as its refusal.
  if (packet)
    step.send = visca_send(std::move(*packet), reading);
  else
    step.refusal = std::move(packet.error());
}

StepSend aw_send(std::string command, std::optional<ReadingKind> reading) {
  // One AW command is wrapped as a one-item list.
  return AwCommands{{std::move(command)}, reading};
}

}  // namespace tavrin::channel

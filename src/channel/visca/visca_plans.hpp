// The VISCA planner's parts, one per action group, and what they share.
#pragma once
#include "channel/action.hpp"
#include "channel/planning/channel_step.hpp"
#include "channel/planning/plan_input.hpp"

#include <optional>

namespace tavrin::channel {

ChannelStep plan_visca_exposure(const Action& action, const PlanInput& input);
ChannelStep plan_visca_colour(const Action& action, const PlanInput& input);
ChannelStep plan_visca_focus(const Action& action, const PlanInput& input);
ChannelStep plan_visca_picture(const Action& action, const PlanInput& input);
ChannelStep plan_visca_movement(const Action& action, const PlanInput& input);
ChannelStep plan_visca_feature(const Action& action, const PlanInput& input);

// obsbotTail2, genericVisca, katoVision and obsbotTailAir: the cameras that
// take VISCA commands.
bool is_visca_family(desk::ProtocolKind kind);

// Stores, then sends one command that changes `reading`; a packet its
// builder refused is recorded as the command's failure.
ChannelStep visca_command(core::Result<transport::ViscaPacket> packet, std::optional<ReadingKind> reading,
                          std::function<void(ChannelState&)> store = {});

}  // namespace tavrin::channel

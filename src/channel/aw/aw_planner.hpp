// The actions of a channel with a live AW session: most become one command,
// sent straight to the camera, or through the send queue with the reading it
// changes held against poll answers.
#pragma once
#include "channel/action.hpp"
#include "channel/planning/channel_step.hpp"
#include "channel/planning/plan_input.hpp"

namespace tavrin::channel {

ChannelStep plan_aw_action(const Action& action, const PlanInput& input);

}  // namespace tavrin::channel

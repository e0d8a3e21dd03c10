// A camcorder's actions: each becomes at most one camera control, with the
// values the camera will not report at once written into the state first.
#pragma once
#include "channel/action.hpp"
#include "channel/planning/channel_step.hpp"
#include "channel/planning/plan_input.hpp"

namespace tavrin::channel {

// Every action publishes the state, also when nothing is sent.
ChannelStep plan_hcrop_action(const Action& action, const PlanInput& input);

}  // namespace tavrin::channel

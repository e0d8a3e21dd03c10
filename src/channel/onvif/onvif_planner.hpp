// The actions of a channel with a live ONVIF session: imaging settings and
// PTZ requests, each outcome recorded. What the camera does not take is
// only stored.
#pragma once
#include "channel/action.hpp"
#include "channel/planning/channel_step.hpp"
#include "channel/planning/plan_input.hpp"

namespace tavrin::channel {

ChannelStep plan_onvif_action(const Action& action, const PlanInput& input);

}  // namespace tavrin::channel

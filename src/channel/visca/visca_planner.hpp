// The actions of a channel that speaks VISCA, and of any channel without a
// live ONVIF, AW or camcorder session: its commands go through the send
// path, which drops them without a VISCA link, so that only the stored values
// stay.
#pragma once
#include "channel/action.hpp"
#include "channel/planning/channel_step.hpp"
#include "channel/planning/plan_input.hpp"

namespace tavrin::channel {

ChannelStep plan_visca_action(const Action& action, const PlanInput& input);

}  // namespace tavrin::channel

// Which planner works out an action's step: the one of the protocol the
// channel's live session speaks, or the one of a protocol kind.
#pragma once
#include "channel/action.hpp"
#include "channel/planning/channel_step.hpp"
#include "channel/planning/plan_input.hpp"
#include "desk/desk.hpp"

namespace tavrin::channel {

using ActionPlanner = ChannelStep (*)(const Action& action, const PlanInput& input);

// A camcorder, ONVIF or AW session, in that order; without any of them the
// VISCA planner, whose sends the send path drops without a VISCA link.
ActionPlanner planner_of_links(const StepLinks& links);

// The planner of a channel of this kind once its session is up.
ActionPlanner planner_of_kind(desk::ProtocolKind kind);

}  // namespace tavrin::channel

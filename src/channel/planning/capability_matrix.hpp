// Which actions each protocol kind takes, as its planner says: an action is
// supported when its step, planned for a typical value, talks to the camera.
#pragma once
#include "channel/action.hpp"
#include "channel/channel_state.hpp"
#include "desk/desk.hpp"

#include <array>

namespace tavrin::channel {

// An action of each type with a value a camera that supports the type takes,
// in the types' order.
const std::array<Action, kActionTypeCount>& capability_samples();

// The cached values the samples are planned with: manual focus and the
// manual R/B white balance, so that a focus step and the gains have something
// to send.
void prepare_capability_state(ChannelState& state);

// Whether the sample of `type` on a channel of `kind` reaches the camera.
bool protocol_supports(desk::ProtocolKind kind, ActionType type);

}  // namespace tavrin::channel

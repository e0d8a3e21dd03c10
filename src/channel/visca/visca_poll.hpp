// One poll pass of a VISCA camera: the readings it asks for, one after another,
// stepping aside as soon as an operator's change needs the link.
#pragma once
#include "channel/runtime/channel_runtime.hpp"

#include <boost/asio/awaitable.hpp>

#include <memory>
#include <vector>

namespace tavrin::channel {

// The readings a pass asks for on a camera of `kind`, in order, before the
// unsupported ones are left out. A partial pass asks only for ExposureMode,
// Shutter, Gain, WhiteBalanceMode and ColorTemperature.
std::vector<ReadingKind> visca_poll_readings(desk::ProtocolKind kind, bool partial);

// Whether the send path holds polling off right now.
boost::asio::awaitable<bool> is_polling_held(std::shared_ptr<ChannelRuntime> runtime);

// Asks for each reading of the pass that is not unsupported, applying the
// answers; ends early (true) when a shutter convergence or ISO stepping runs or
// polling is held. False once 45 inquiries in a row have gone unanswered: the
// camera is lost. Does not publish.
boost::asio::awaitable<bool> poll_visca_readings(std::shared_ptr<ChannelRuntime> runtime, bool partial);

}  // namespace tavrin::channel

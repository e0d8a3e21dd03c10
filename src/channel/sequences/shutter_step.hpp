// Setting a VISCA-family camera's shutter: the target is recorded and one
// convergence task per channel drives the camera towards it.
#pragma once
#include "channel/planning/channel_step.hpp"
#include "channel/runtime/channel_runtime.hpp"

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <memory>

namespace tavrin::channel {

// The code limited to the kind's shutter scale: what the target becomes.
std::int32_t shutter_target_for(desk::ProtocolKind kind, std::int32_t code);

// Stores the target and its code; on a VISCA link starts the convergence.
// Never fails towards its caller. Publishes the state itself when it starts a
// convergence; otherwise the caller publishes.
boost::asio::awaitable<void> apply_shutter(std::shared_ptr<ChannelRuntime> runtime, std::int32_t code);

// The step that runs it.
ChannelStep shutter_step(std::int32_t code);

}  // namespace tavrin::channel

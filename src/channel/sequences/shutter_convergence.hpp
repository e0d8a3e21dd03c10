// Driving a VISCA camera's shutter to the requested code: the direct command
// while the camera honours it, otherwise steps, re-reading the camera once per
// pass.
#pragma once
#include "channel/runtime/channel_runtime.hpp"

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <memory>

namespace tavrin::channel {

// The camera's answer to the Shutter inquiry.
struct ShutterReadBack {
  bool answered = false;  // a completion came back
  std::int32_t code = 0;  // its data bytes' low nibbles, first most significant
};

// Asks the camera for its shutter code. Touches nothing of the channel.
boost::asio::awaitable<ShutterReadBack> read_shutter_code(std::shared_ptr<transport::ViscaLink> link);

// Works in passes, each towards the shutter_target current when it began,
// until a pass ends with the target unchanged. A pass sends the direct command
// unless supportsDirectShutter is false, and settles that flag by reading the
// code back; otherwise it sends as many step commands as the camera's code is
// away from the target (never more than the width of the kind's code range),
// then reads the code into the state. A pass that does not arrive leaves
// lastError "Shutter stopped at ...". At the end Shutter is held for a moment
// instead of suppressed, converging_shutter is lowered and the state is
// published.
boost::asio::awaitable<void> shutter_convergence_task(std::shared_ptr<ChannelRuntime> runtime,
                                                      std::shared_ptr<transport::ViscaLink> link);

}  // namespace tavrin::channel

// Stepping a VISCA camera's gain, one notch at a time, until it reports the
// requested ISO: for cameras that take no direct ISO value.
#pragma once
#include "channel/runtime/channel_runtime.hpp"

#include <boost/asio/awaitable.hpp>

#include <memory>

namespace tavrin::channel {

// Steps the gain towards iso_target (read afresh before every step) until
// gainRaw equals it, at most the timing's number of steps. After each step
// the camera is asked for its gain until the value changes; a camera that does
// not move gets lastError "Camera would not move gain past ISO <iso>". A failed
// step ends the stepping silently. At the end iso_target is cleared, Gain is
// held for a moment instead of suppressed, iso_stepping is lowered and the
// state is published. Step commands hold only the link's own lock.
boost::asio::awaitable<void> iso_stepping_task(std::shared_ptr<ChannelRuntime> runtime,
                                               std::shared_ptr<transport::ViscaLink> link);

}  // namespace tavrin::channel

// The interaction hold: while the operator drags a control of a channel, the
// values the drag changes are not read back from the camera; when the last
// drag ends they are all read back once, a moment later.
#pragma once
#include "channel/runtime/channel_runtime.hpp"

#include <boost/asio/awaitable.hpp>

#include <memory>

namespace tavrin::channel {

// A drag starts (true) or ends (false). Drags are counted; the end of the
// last one (or an end without a start) reads every deferred reading back
// after the timing's delay. A drag with no interaction (start or send) for
// the timing's gesture time-out is taken as ended: its end was lost.
boost::asio::awaitable<void> set_interacting(std::shared_ptr<ChannelRuntime> runtime, bool active);

}  // namespace tavrin::channel

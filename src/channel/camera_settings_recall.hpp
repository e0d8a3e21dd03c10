// Sending one stored camera state to one channel's camera: once the channel
// is online, a timed sequence of ordinary actions.
#pragma once
#include "channel/channel_runtime.hpp"
#include "desk/desk.hpp"

#include <boost/asio/awaitable.hpp>

#include <memory>
#include <string>

namespace tavrin::channel {

struct CameraSettingsRecall {
  std::string name;
  bool sent = false;  // false: the channel did not come online in time
};

// Waits for the channel to be online (skipped when it is not within the
// online checks), then sends exposure, white balance, colour temperature,
// focus, image style and the picture adjustments. Never fails: a refused step
// shows in the channel's state and the sequence goes on.
boost::asio::awaitable<CameraSettingsRecall> recall_camera_settings_on_channel(std::shared_ptr<ChannelRuntime> runtime,
                                                                               std::string name,
                                                                               desk::CameraSettings settings);

}  // namespace tavrin::channel

// The executor's actions by group, for a channel without a camcorder session.
// Each copies the channel's configuration for its camera kind, then stores,
// sends and publishes as its action asks.
#pragma once
#include "channel/action.hpp"
#include "channel/channel_runtime.hpp"

#include <boost/asio/awaitable.hpp>

#include <memory>

namespace tavrin::channel {

// Exposure: automatic exposure, backlight, flicker, compensation, shutter,
// exposure time, iris, ISO and gain.
boost::asio::awaitable<void> execute_exposure_action(std::shared_ptr<ChannelRuntime> runtime, Action action);
// Colour: white balance, its gains and the colour temperature.
boost::asio::awaitable<void> execute_colour_action(std::shared_ptr<ChannelRuntime> runtime, Action action);
// Focus: automatic focus, position, steps and one-push focus.
boost::asio::awaitable<void> execute_focus_action(std::shared_ptr<ChannelRuntime> runtime, Action action);
// Picture: brightness, contrast, saturation, sharpness, hue and image style.
boost::asio::awaitable<void> execute_picture_action(std::shared_ptr<ChannelRuntime> runtime, Action action);
// Movement: zoom, the drives, speed confirmation and home.
boost::asio::awaitable<void> execute_movement_action(std::shared_ptr<ChannelRuntime> runtime, Action action);
// Presets: recall, store and clear.
boost::asio::awaitable<void> execute_preset_action(std::shared_ptr<ChannelRuntime> runtime, Action action);
// Camera features: recording, orientation, tracking and the interaction hold.
boost::asio::awaitable<void> execute_feature_action(std::shared_ptr<ChannelRuntime> runtime, Action action);

}  // namespace tavrin::channel

// The camera audio and link commands: audio_set and link_test, with the body
// that the control port's "audio" shares.
#pragma once
#include "camera/audio_change.hpp"
#include "camera/readings.hpp"
#include "core/result.hpp"

#include <boost/asio/awaitable.hpp>

#include <cstddef>

namespace tavrin::app {
class Dispatcher;
struct AppState;
}  // namespace tavrin::app

namespace tavrin::commands {

// Applies the change to the channel's camera and publishes the state read
// back. Without a camera: "This camera has no audio input to control.";
// the camera's failures pass unchanged and publish nothing.
boost::asio::awaitable<core::Result<camera::CameraAudioState>> change_camera_audio(app::AppState& state,
                                                                                   std::size_t index,
                                                                                   camera::AudioChange change);

// Measures the channel's camera link and publishes the reading. Without a
// camera: "This camera has no link to measure."; a failed measurement
// publishes nothing.
boost::asio::awaitable<core::Result<camera::CameraLinkReading>> test_camera_link(app::AppState& state,
                                                                                 std::size_t index);

// audio_set (refused while the panel is locked) and link_test.
void register_audio_link_commands(app::Dispatcher& dispatcher);

}  // namespace tavrin::commands

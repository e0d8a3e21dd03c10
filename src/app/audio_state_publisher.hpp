// Publishing a camera's audio reading when it changes.
#pragma once
#include "camera/readings.hpp"

#include <boost/asio/awaitable.hpp>

#include <cstddef>
#include <optional>

namespace tavrin::app {

struct AppState;

// Stores the reading (none: the channel has no reading) in audio_states when
// it differs from the one there, and then, with the cache still locked,
// writes "page: audio: camera <n> reads <source>, volume <v>[ MUTED], auto
// gain <true|false>, noise reduction <level|off>" (or "... has no audio
// reading") to the NDI log and emits "audio-state" {"index", "audio"}.
boost::asio::awaitable<void> publish_audio_state(AppState& state, std::size_t index,
                                                 std::optional<camera::CameraAudioState> reading);

}  // namespace tavrin::app

// The JSON forms of the camera feature readings, keys in declaration order:
// the entries of "audio-state", "stream-state", "link-state" and of the
// audio_all, stream_all and link_all replies.
#pragma once
#include "camera/readings.hpp"

#include <nlohmann/json_fwd.hpp>

namespace tavrin::camera {

nlohmann::ordered_json to_json(const CameraAudioState& audio);
nlohmann::ordered_json to_json(const CameraStreamState& stream);
nlohmann::ordered_json to_json(const CameraLinkReading& link);

}  // namespace tavrin::camera

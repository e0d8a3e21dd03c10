/*
 * Formats a one-line description of a camera's audio reading and hands it, with the reading, to
 * the shared reading publisher for the audio cache.
 */
#include "app/audio_state_publisher.hpp"

#include "app/reading_publisher.hpp"

namespace tavrin::app {

boost::asio::awaitable<void> publish_audio_state(AppState& state, std::size_t index,
                                                 std::optional<camera::CameraAudioState> reading) {
  // The line numbers cameras from 1 while `index` counts from 0: index 2 reads "camera 3".
  std::string line = "audio: camera " + std::to_string(index + 1);
  if (reading) {
    // Noise reduction shows the level text when it is on and "off" when it is not.
    line += " reads " + reading->source + ", volume " + std::to_string(reading->volume) +
            (reading->mute ? " MUTED" : "") + ", auto gain " + (reading->agc ? "true" : "false") +
            ", noise reduction " + (reading->noiseReduction ? reading->noiseLevel : "off");
  } else {
    line += " has no audio reading";
  }
  // The line is built before publish_reading decides whether the reading changed, so it is built
  // even when nothing gets published.
  return publish_reading(state, state.audio_states, index, std::move(reading), "audio-state", "audio",
                         std::move(line));
}

}  // namespace tavrin::app

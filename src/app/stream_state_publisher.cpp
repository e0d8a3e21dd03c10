/*
 * Builds the "stream: camera <n> ..." text from the reading and hands both to publish_reading,
 * which stores, logs and emits only on change.
 */
#include "app/stream_state_publisher.hpp"

#include "app/reading_publisher.hpp"

namespace tavrin::app {

boost::asio::awaitable<void> publish_stream_state(AppState& state, std::size_t index,
                                                  std::optional<camera::CameraStreamState> reading) {
  const std::string camera = "stream: camera " + std::to_string(index + 1);
  // With a reading, the line reads, for example, "stream: camera 3 output <output>, <resolution>".
  // Without one, it says the camera has no output reading.
  std::string line = reading ? camera + " output " + reading->output + ", " + reading->resolution
                             : camera + " has no output reading";
  return publish_reading(state, state.stream_states, index, std::move(reading), "stream-state", "stream",
                         std::move(line));
}

}  // namespace tavrin::app

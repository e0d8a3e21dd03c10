/*
 * Builds the "link: camera <n> ..." text from the reading and passes both to publish_reading,
 * which does the storing, logging and emitting.
 */
#include "app/link_state_publisher.hpp"

#include "app/reading_publisher.hpp"

namespace tavrin::app {

boost::asio::awaitable<void> publish_link_state(AppState& state, std::size_t index,
                                                std::optional<camera::CameraLinkReading> reading) {
  // The channel number counts from one, so index 0 reads "camera 1"; the line is built even when
  // publish_reading later drops an unchanged reading.
  std::string line = "link: camera " + std::to_string(index + 1);
  if (reading) {
    line += " on " + (reading->medium.empty() ? std::string("?") : reading->medium) + " at " +
            std::to_string(reading->mbitS) + " Mbit/s — " + (reading->gigabit ? "gigabit" : "100 Mb");
  } else {
    line += " has no link reading";
  }
  return publish_reading(state, state.link_states, index, std::move(reading), "link-state", "link", std::move(line));
}

}  // namespace tavrin::app

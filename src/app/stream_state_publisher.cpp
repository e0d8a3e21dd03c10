#include "app/stream_state_publisher.hpp"

#include "app/app_state.hpp"
#include "camera/readings_json.hpp"
#include "ndi/ndi_log.hpp"

#include <nlohmann/json.hpp>

namespace tavrin::app {

boost::asio::awaitable<void> publish_stream_state(AppState& state, std::size_t index,
                                                  std::optional<camera::CameraStreamState> reading) {
  auto cache = co_await state.stream_states.lock();
  auto& entry = cache->at(index);
  if (entry == reading) co_return;
  entry = reading;
  const std::string camera = "page: stream: camera " + std::to_string(index + 1);
  ndi::append_ndi_log(reading ? camera + " output " + reading->output + ", " + reading->resolution
                              : camera + " has no output reading");
  nlohmann::ordered_json payload = nlohmann::ordered_json::object();
  payload["index"] = index;
  payload["stream"] = reading ? camera::to_json(*reading) : nlohmann::ordered_json(nullptr);
  state.app_handle.shell->emit("stream-state", payload);
}

}  // namespace tavrin::app

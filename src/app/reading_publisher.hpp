// The one way a camera reading reaches the page: stored in its cache only
// when it changed, then, with the cache still locked so that two publishes
// of one channel cannot interleave, one "page: " line in the NDI log and one
// event {"index", <key>: the reading or null}.
#pragma once
#include "app/app_state.hpp"
#include "camera/readings_json.hpp"
#include "ndi/ndi_log.hpp"

#include <boost/asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin::app {

// `line` is the log text after "page: ".
template <typename T>
boost::asio::awaitable<void> publish_reading(AppState& state, ReadingCache<T>& cache, std::size_t index,
                                             std::optional<T> reading, std::string_view event, const char* key,
                                             std::string line) {
  auto held = co_await cache.lock();
  auto& entry = held->at(index);
  if (entry == reading) co_return;
  entry = reading;
  ndi::append_ndi_log("page: " + line);
  nlohmann::ordered_json payload = nlohmann::ordered_json::object();
  payload["index"] = index;
  payload[key] = reading ? camera::to_json(*reading) : nlohmann::ordered_json(nullptr);
  state.app_handle.shell->emit(event, payload);
}

}  // namespace tavrin::app

/*
 * Registers four commands without arguments that read state for the page. snapshot_all writes each
 * channel's published state. The other three copy one reading cache under its lock and write it as
 * a JSON array, with null for empty slots. All replies keep slot order.
 */
#include "commands/camera_feature_commands.hpp"

#include "app/app_state.hpp"
#include "app/dispatcher.hpp"
#include "camera/readings_json.hpp"
#include "channel/channel.hpp"
#include "core/json_writer.hpp"

#include <nlohmann/json.hpp>

namespace tavrin::commands {
namespace {

using app::CommandCall;
using Reply = core::Result<std::string>;

// The lock is held only for the copy; the JSON is written after.
template <typename T>
boost::asio::awaitable<std::string> cache_json(app::ReadingCache<T>& cache) {
  std::array<std::optional<T>, app::kChannelCount> entries;
  {
    auto held = co_await cache.lock();
    // The whole array is copied so the lock can be released before the JSON is built.
    entries = *held;
  }
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  // An empty slot becomes JSON null, so the array always has kChannelCount entries.
  for (const auto& entry : entries) out.push_back(entry ? camera::to_json(*entry) : nlohmann::ordered_json(nullptr));
  co_return core::write_json_compact(out);
}

// Adds a command without arguments that replies with what `body` writes.
void add_reader(app::Dispatcher& dispatcher, std::string name,
                boost::asio::awaitable<std::string> (*body)(app::AppState&)) {
  dispatcher.add_async(std::move(name), [body](CommandCall call) -> boost::asio::awaitable<Reply> {
    auto state = call.state();
    if (!state) co_return core::fail(state.error());
    co_return co_await body(**state);
  });
}

}  // namespace

boost::asio::awaitable<std::string> snapshot_all(app::AppState& state) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  // One entry per runtime, in the order of state.channels.
  for (const auto& runtime : state.channels) out.push_back(channel::to_json(channel::published(*runtime)));
  co_return core::write_json_compact(out);
}

// These return cache_json's awaitable directly, so the cache is read only when the caller awaits
// it.
boost::asio::awaitable<std::string> audio_all(app::AppState& state) { return cache_json(state.audio_states); }
boost::asio::awaitable<std::string> stream_all(app::AppState& state) { return cache_json(state.stream_states); }
boost::asio::awaitable<std::string> link_all(app::AppState& state) { return cache_json(state.link_states); }

void register_camera_feature_commands(app::Dispatcher& dispatcher) {
  // add_reader fetches the shared state and fails with its error before calling the body.
  add_reader(dispatcher, "snapshot_all", snapshot_all);
  add_reader(dispatcher, "audio_all", audio_all);
  add_reader(dispatcher, "stream_all", stream_all);
  add_reader(dispatcher, "link_all", link_all);
}

}  // namespace tavrin::commands

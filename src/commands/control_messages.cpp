/*
 * Builds the texts a control-port client receives: a fixed hello, a desk summary and one message
 * per channel. Each builder copies what it needs under the desk lock and releases the lock before
 * reading channel runtimes, the recorder or the tally hub. As a result, the parts of one greeting
 * can reflect slightly different moments.
 */
#include "commands/control_messages.hpp"

#include "app/app_state.hpp"
#include "channel/channel.hpp"
#include "context/identity.hpp"
#include "core/json_writer.hpp"
#include "core/unicode.hpp"
#include "ndi/ndi_recorder.hpp"

#include <algorithm>

namespace tavrin::commands {

namespace {

// Null when no camera state is stored. Otherwise it carries only the number of stored cameras and
// when they were taken, not the states themselves.
nlohmann::json camera_state_json(const std::optional<desk::CameraState>& stored) {
  if (!stored) return nullptr;
  return {{"cameras", stored->cameras.size()}, {"takenAt", stored->takenAt}};
}

}  // namespace

std::string hello_message_json() {
  const nlohmann::json hello = {{"app", context::product_name},
                                {"protocol", 1},
                                {"type", "hello"},
                                {"version", context::product_version}};
  return core::write_json_compact(hello);
}

// "configured" counts enabled channels with a non-blank host, the same test connect_all_channels
// uses. "online" counts runtimes whose published status is Online. "selected" is shown 1-based, so
// a stored 0 reads 1.
boost::asio::awaitable<nlohmann::json> desk_message_json(app::AppState& state) {
  desk::Desk desk;
  {
    auto held = co_await state.desk.lock();
    desk = desk::snapshot_desk(*held);
  }
  std::uint64_t online = 0;
  for (const auto& runtime : state.channels) {
    const auto channel = channel::published(*runtime);
    if (channel.status == channel::ChannelStatus::Online) ++online;
  }
  const auto configured = std::ranges::count_if(desk.channels, [](const desk::ChannelConfig& channel) {
    return channel.isEnabled && !core::is_blank(channel.host);
  });
  nlohmann::json out = nlohmann::json::object();
  out["cameraState"] = camera_state_json(desk.cameraState);
  out["configured"] = static_cast<std::uint64_t>(configured);
  out["locked"] = state.panel_locked.load();
  out["ndiArmed"] = state.recorder->snapshot_settings().armed;
  out["ndiRecording"] = ndi::is_ndi_recording_running(*state.recorder);
  out["online"] = online;
  out["selected"] = state.selected_channel.load() + 1;
  out["type"] = "desk";
  out["viewMode"] = desk.viewMode;
  co_return out;
}

// The cached state is read before the desk lock is taken. The tally looks up the channel's
// tallyKey in the hub's current snapshot, using the hub's configured kind.
boost::asio::awaitable<control::ChannelMessage> channel_message(app::AppState& state, std::size_t index) {
  const auto cached = channel::published(*state.channels.at(index));
  desk::ChannelConfig config;
  {
    auto desk = co_await state.desk.lock();
    config = desk::clone_channel_config(desk->channels.at(index));
  }
  const auto kind = state.tally_hub->get_tally_config().kind;
  const auto tally = control::channel_tally(kind, config.tallyKey, state.tally_hub->get_tally_snapshot().states);
  co_return control::make_channel_message(index, cached, config, tally);
}

// Channel messages are built one at a time, each taking the desk lock again, for as many runtimes
// as the state holds.
boost::asio::awaitable<std::vector<std::string>> send_control_greeting(app::AppState& state) {
  std::vector<std::string> out{hello_message_json()};
  out.push_back(core::write_json_compact(co_await desk_message_json(state)));
  for (std::size_t index = 0; index < state.channels.size(); ++index)
    out.push_back(control::channel_message_json(co_await channel_message(state, index)));
  co_return out;
}

}  // namespace tavrin::commands

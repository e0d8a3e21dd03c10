/*
 * Stores and recalls the picture settings of the cameras. capture_camera_state takes the published
 * state of every online channel, gives each camera the id slot+1 and the channel's name, and
 * writes them with a UTC timestamp into the desk as one desk edit. recall_camera_state_on_all
 * copies the stored cameras and starts one recall per valid id on that channel at the same time
 * through a TaskSet. It files each outcome by its stored position, so the result lists names in
 * stored order whatever order the recalls finish in.
 */
#include "commands/camera_state_commands.hpp"

#include "app/app_state.hpp"
#include "app/desk_edit.hpp"
#include "app/dispatcher.hpp"
#include "channel/channel.hpp"
#include "core/json_writer.hpp"
#include "core/task_set.hpp"
#include "desk/desk_json_write.hpp"

#include <boost/asio/this_coro.hpp>

#include <nlohmann/json.hpp>

#include <optional>
#include <utility>

namespace tavrin::commands {

using app::CommandCall;
using Reply = core::Result<std::string>;

namespace {

boost::asio::awaitable<std::vector<std::string>> channel_names(app::AppState& state) {
  std::vector<std::string> names;
  auto desk = co_await state.desk.lock();
  // Names are in desk order, so names[slot] belongs to state.channels[slot].
  for (const auto& channel : desk->channels) names.push_back(channel.name);
  co_return names;
}

using PlacedRecall = std::pair<std::size_t, channel::CameraSettingsRecall>;
using RecallOutcome = std::optional<channel::CameraSettingsRecall>;

// The recall itself, on the channel's strand; its outcome goes to `outcome`.
boost::asio::awaitable<void> recall_on_channel(std::shared_ptr<channel::ChannelRuntime> runtime, std::string name,
                                               desk::CameraSettings settings, std::shared_ptr<RecallOutcome> outcome) {
  auto recall = channel::recall_camera_settings_on_channel(std::move(runtime), std::move(name), settings);
  *outcome = co_await std::move(recall);
}

// A task of the channel's group, so that it runs to its end after a
// disconnect and ends with the channel or the application.
boost::asio::awaitable<PlacedRecall> placed_recall(std::size_t place, std::shared_ptr<channel::ChannelRuntime> runtime,
                                                   std::string name, desk::CameraSettings settings) {
  // The outcome is shared so that the recall, run inside the channel, can write it and this
  // coroutine can read it afterwards.
  auto outcome = std::make_shared<RecallOutcome>();
  auto recall = recall_on_channel(runtime, std::move(name), settings, outcome);
  co_await channel::enter_channel(runtime, std::move(recall));
  // The place travels with the outcome so the gatherer can file it by stored position.
  co_return PlacedRecall{place, std::move(outcome->value())};
}

}  // namespace

std::string serialize_recall_result(const RecallResult& result) {
  nlohmann::ordered_json json{{"sent", result.sent}, {"skipped", result.skipped}};
  return core::write_json_compact(json);
}

boost::asio::awaitable<core::Result<desk::Desk>> capture_camera_state(app::AppState& state,
                                                                       core::UtcClock clock) {
  const std::vector<std::string> names = co_await channel_names(state);
  std::vector<desk::StoredCamera> cameras;
  for (std::size_t slot = 0; slot < state.channels.size(); ++slot) {
    const channel::ChannelState cached = channel::published(*state.channels[slot]);
    if (cached.status != channel::ChannelStatus::Online) continue;
    // The cast keeps only the CameraSettings part of the cached ChannelState.
    const auto& settings = static_cast<const desk::CameraSettings&>(cached);
    // A slot beyond the desk's channel list gets an empty name.
    std::string name = slot < names.size() ? names[slot] : std::string();
    // Ids count from 1, so slot 0 is stored as camera 1.
    cameras.push_back({.id = slot + 1, .name = std::move(name), .settings = settings});
  }
  // Checked before the edit, so a failure leaves the desk and desk.json untouched.
  if (cameras.empty()) co_return core::fail("No cameras are online, so there is nothing to store.");

  desk::Desk stored;
  // The edit takes the desk lock itself, and the guard it is given is not used.
  app::DeskEdit edit = [&](const core::AsyncMutex::Guard&) -> boost::asio::awaitable<void> {
    auto desk = co_await state.desk.lock();
    desk->cameraState = desk::CameraState{.takenAt = core::format_utc_timestamp(clock), .cameras = std::move(cameras)};
    // The snapshot is taken under the same lock as the change, so it holds exactly the new state.
    stored = desk::snapshot_desk(*desk);
  };
  app::DeskEditSteps steps{.notice = control::DeskChanged{}};
  co_await app::commit_desk_edit(state, std::move(edit), std::move(steps));
  co_return stored;
}

boost::asio::awaitable<core::Result<RecallResult>> recall_camera_state_on_all(app::AppState& state) {
  std::vector<desk::StoredCamera> cameras;
  {
    auto desk = co_await state.desk.lock();
    if (!desk->cameraState) co_return core::fail("No camera state has been stored.");
    // A copy is taken so the desk lock is released before any recall runs.
    cameras = desk->cameraState->cameras;
  }
  const std::vector<std::string> names = co_await channel_names(state);

  core::TaskSet<PlacedRecall> recalls(co_await boost::asio::this_coro::executor);
  for (std::size_t place = 0; place < cameras.size(); ++place) {
    const desk::StoredCamera& camera = cameras[place];
    // Ids outside the slots are named in neither list.
    if (camera.id == 0 || camera.id > state.channels.size()) continue;
    const std::size_t slot = camera.id - 1;
    // The desk's current name is preferred over the name stored with the camera.
    std::string name = slot < names.size() ? names[slot] : camera.name;
    recalls.spawn(placed_recall(place, state.channels[slot], std::move(name), camera.settings));
  }
  std::vector<std::optional<channel::CameraSettingsRecall>> outcomes(cameras.size());
  while (auto done = co_await recalls.next()) outcomes[done->first] = std::move(done->second);

  RecallResult result;
  for (auto& outcome : outcomes) {
    // Skipped ids have no outcome and appear in neither list.
    if (!outcome) continue;
    (outcome->sent ? result.sent : result.skipped).push_back(std::move(outcome->name));
  }
  co_return result;
}

void register_camera_state_commands(app::Dispatcher& dispatcher) {
  dispatcher.add_async("store_camera_state", [](CommandCall call) -> boost::asio::awaitable<Reply> {
    auto state = call.state();
    if (!state) co_return core::fail(state.error());
    auto captured = co_await capture_camera_state(**state);
    if (!captured) co_return core::fail(std::move(captured.error()));
    // The reply is the whole desk after the change.
    co_return desk::serialize_desk(*captured);
  });
  dispatcher.add_async("recall_camera_state", [](CommandCall call) -> boost::asio::awaitable<Reply> {
    auto state = call.state();
    if (!state) co_return core::fail(state.error());
    auto recalled = co_await recall_camera_state_on_all(**state);
    if (!recalled) co_return core::fail(std::move(recalled.error()));
    co_return serialize_recall_result(*recalled);
  });
}

}  // namespace tavrin::commands

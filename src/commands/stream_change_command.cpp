/*
 * Applies a stream setting change to one channel's camera and, for record quality, match-all, best
 * and codec changes, passes a follow-up to every other channel with a camera host. The channel's
 * own camera is changed first. Its success and its new reading decide the follow-up, so quality
 * and match-all become a match to the recorded height just read. The other cameras are changed
 * concurrently in a task set. Their failures are gathered per channel and reported in channel
 * order, and the own camera's reading is returned only when all of them succeed.
 */
#include "commands/stream_change_command.hpp"

#include "app/app_state.hpp"
#include "app/camera_stream_change.hpp"
#include "app/dispatcher.hpp"
#include "app/obsbot_camera_host.hpp"
#include "camera/readings_json.hpp"
#include "core/json_writer.hpp"
#include "core/task_set.hpp"

#include <boost/asio/this_coro.hpp>

#include <optional>
#include <utility>
#include <vector>

namespace tavrin::commands {
namespace {

namespace asio = boost::asio;
using Reading = core::Result<camera::CameraStreamState>;

// What the other cameras are given after the channel's own camera changed to
// `reading`; none for a change of the channel's camera only.
std::optional<camera::StreamChange> follow_up(const camera::StreamChange& change,
                                              const camera::CameraStreamState& reading) {
  // A RecordQualityChange that leaves the camera at recordHeight 1080 sends
  // RecordMatchChange{1080} to the others.
  if (std::holds_alternative<camera::RecordQualityChange>(change) ||
      std::holds_alternative<camera::RecordMatchAllChange>(change))
    return camera::RecordMatchChange{reading.recordHeight};
  if (std::holds_alternative<camera::RecordBestChange>(change) ||
      std::holds_alternative<camera::RecordCodecChange>(change))
    return change;
  return std::nullopt;
}

bool goes_to_every_camera(const camera::StreamChange& change) {
  // A default reading is enough here, because only whether a follow-up exists is used, and that
  // depends only on the change's kind.
  return follow_up(change, camera::CameraStreamState{}).has_value();
}

// The channel's name as stored, read without waiting for the desk; "Camera
// <n>" when it is empty or the desk is busy.
std::string failure_label(app::AppState& state, std::size_t index) {
  std::string name;
  // try_lock means labelling never waits for the desk. A busy desk or an out-of-range index falls
  // back to the numbered name.
  if (auto desk = state.desk.try_lock(); desk && index < (**desk).channels.size())
    name = (**desk).channels[index].name;
  return name.empty() ? "Camera " + std::to_string(index + 1) : name;
}

// The follow-up on every other channel with a Tail 2, all at once; their
// failures as "<label>: <why>" in channel order.
asio::awaitable<std::vector<std::string>> change_other_cameras(app::AppState& state, std::size_t own,
                                                               camera::StreamChange change,
                                                               camera::StreamChangeTiming timing) {
  std::vector<std::size_t> others;
  // Hosts are looked up one channel at a time, skipping the own channel, before any change starts.
  for (std::size_t index = 0; index < app::kChannelCount; ++index) {
    if (index == own) continue;
    const auto host = co_await app::obsbot_camera_host(state, index);
    if (host) others.push_back(index);
  }
  std::vector<std::string> failures;
  if (others.empty()) co_return failures;
  // The task set runs on the calling coroutine's executor.
  core::TaskSet<std::pair<std::size_t, Reading>> running(co_await asio::this_coro::executor);
  for (const auto index : others)
    running.spawn([&state, index, change, timing]() -> asio::awaitable<std::pair<std::size_t, Reading>> {
      auto result = co_await app::apply_camera_stream_change(state, index, change, timing);
      co_return std::pair<std::size_t, Reading>(index, std::move(result));
    });
  // Failures are indexed by channel, so the report follows channel order whatever order the tasks
  // finish in.
  std::vector<std::optional<std::string>> refused(app::kChannelCount);
  while (auto ended = co_await running.next())
    if (!ended->second) refused[ended->first] = ended->second.error();
  for (const auto index : others)
    if (refused[index]) failures.push_back(failure_label(state, index) + ": " + *refused[index]);
  co_return failures;
}

}  // namespace

asio::awaitable<Reading> apply_stream_change(app::AppState& state, std::size_t index, camera::StreamChange change,
                                             camera::StreamChangeTiming timing) {
  // A locked panel refuses before any camera is touched.
  if (state.panel_locked.load()) co_return core::fail("The Tavrin panel is locked");
  const bool every_camera = goes_to_every_camera(change);
  auto own = co_await app::apply_camera_stream_change(state, index, change, timing);
  // A failure on the own camera, or a change for the own camera only, returns the own result as it
  // is.
  if (!own || !every_camera) co_return own;
  camera::StreamChange others = *follow_up(change, *own);
  const auto failures = co_await change_other_cameras(state, index, std::move(others), timing);
  if (failures.empty()) co_return own;
  std::string joined;
  for (const auto& failure : failures) joined += (joined.empty() ? "" : "; ") + failure;
  // For example "Changed here, but not on every camera — Camera 3: <why>; <name>: <why>", even
  // though the own camera did change.
  co_return core::fail("Changed here, but not on every camera — " + joined);
}

void register_stream_change_command(app::Dispatcher& dispatcher) {
  dispatcher.add_async("stream_set", [](app::CommandCall call) -> asio::awaitable<core::Result<std::string>> {
    auto index = call.arg<std::uint64_t>("index");
    if (!index) co_return core::fail(index.error());
    auto change = call.arg<camera::StreamChange>("change");
    if (!change) co_return core::fail(change.error());
    auto state = call.state();
    if (!state) co_return core::fail(state.error());
    // The default timing is used, since the command takes no timing argument.
    auto changed = co_await apply_stream_change(**state, *index, std::move(*change));
    if (!changed) co_return core::fail(changed.error());
    co_return core::write_json_compact(camera::to_json(*changed));
  });
}

}  // namespace tavrin::commands

/*
 * Runs one stream change on a channel's camera as a fixed sequence: find the camera host, refuse
 * the change where it is forbidden, claim the channel's busy flag, read the camera, change it,
 * wait for it to settle, read it again and publish. The busy flag in the shared StreamChangeFlags
 * keeps two changes off one channel. ChangeRunning releases that flag on every way out of the
 * coroutine, a cancellation while suspended included.
 */
#include "app/camera_stream_change.hpp"

#include "app/app_state.hpp"
#include "app/obsbot_camera_host.hpp"
#include "app/stream_state_publisher.hpp"
#include "camera/stream_query.hpp"
#include "channel/channel.hpp"
#include "core/timeout.hpp"
#include "ndi/ndi_recorder.hpp"

namespace tavrin::app {
namespace {

using Reading = core::Result<camera::CameraStreamState>;

// The channel's "change running" flag, cleared when the guard goes unless
// cleared before.
class ChangeRunning {
 public:
  // Assumes try_begin already succeeded for `index`; the guard only releases the flag and never
  // claims it.
  ChangeRunning(StreamChangeFlags& flags, std::size_t index) : flags_(flags), index_(index) {}
  ~ChangeRunning() { end(); }
  ChangeRunning(const ChangeRunning&) = delete;
  ChangeRunning& operator=(const ChangeRunning&) = delete;

  // Releases at most once, whether through end() or the destructor.
  void end() {
    if (!held_) return;
    held_ = false;
    flags_.end(index_);
  }

 private:
  StreamChangeFlags& flags_;
  std::size_t index_;
  bool held_ = true;
};

// Only a running NDI recording counts; an index beyond the armed list is treated as not armed.
bool is_armed_in_running_recording(AppState& state, std::size_t index) {
  if (!ndi::is_ndi_recording_running(*state.recorder)) return false;
  const auto armed = state.recorder->snapshot_settings().armed;
  return index < armed.size() && armed[index];
}

// The changes of the card recording, refused while the camera records.
bool changes_card_recording(const camera::StreamChange& change) {
  return std::holds_alternative<camera::RecordQualityChange>(change) ||
         std::holds_alternative<camera::RecordBestChange>(change) ||
         std::holds_alternative<camera::RecordMatchAllChange>(change) ||
         std::holds_alternative<camera::RecordCodecChange>(change);
}

// An index with no runtime reads as not recording, so the change goes on to the later checks.
boost::asio::awaitable<bool> records_to_card(AppState& state, std::size_t index) {
  if (index >= state.channels.size()) co_return false;
  const auto channel = co_await channel::live_channel_state(state.channels[index]);
  co_return channel.isRecording;
}

}  // namespace

boost::asio::awaitable<Reading> apply_camera_stream_change(AppState& state, std::size_t index,
                                                           camera::StreamChange change,
                                                           camera::StreamChangeTiming timing) {
  const auto host = co_await obsbot_camera_host(state, index);
  if (!host) co_return core::fail("This camera has no output settings to control.");
  if (is_armed_in_running_recording(state, index))
    co_return core::fail("Camera is being recorded: stop NDI recording before changing its output.");
  // The card check awaits the channel's live state, so that wait happens only for recording
  // changes.
  if (changes_card_recording(change) && co_await records_to_card(state, index))
    co_return core::fail("the camera is recording to its card — stop it first.");
  // The flag is claimed after the refusals, so a refused change never holds it.
  if (!state.stream_change_busy.try_begin(index)) co_return core::fail("This camera's output is already being changed.");
  ChangeRunning running(state.stream_change_busy, index);

  const net::HttpClient& client = *state.http_client;
  auto before = co_await camera::query_camera_stream(client, *host);
  // A failed first reading ends the change before anything is sent, and the guard releases the
  // flag.
  if (!before) co_return before;
  auto changed = co_await camera::change_camera_stream(client, *host, std::move(change), std::move(*before), timing);
  // The error is moved into a new unexpected because this result's success type differs from the
  // return type.
  if (!changed) co_return std::unexpected(std::move(changed.error()));
  // The flag stays held through the settle wait, so no other change starts while the camera
  // applies this one.
  co_await core::sleep_for(timing.settle);
  auto after = co_await camera::query_camera_stream(client, *host);
  // Released before publishing, so publishing does not hold up the next change on this channel.
  running.end();
  // A failed second reading is returned without publishing, and the cache keeps its previous
  // reading.
  if (after) co_await publish_stream_state(state, index, *after);
  co_return after;
}

}  // namespace tavrin::app

/*
 * Polls every channel's camera over HTTP for audio and stream readings and publishes each reading,
 * channel by channel, pass after pass. The task's own frame holds one failing flag per channel. An
 * unanswered audio query logs once per streak, and a successful one resets the flag. A channel's
 * stream reading is skipped if a stream change on that channel is busy, checked both before and
 * after the query.
 */
#include "commands/stream_audio_monitor.hpp"

#include "app/app_state.hpp"
#include "app/audio_state_publisher.hpp"
#include "app/obsbot_camera_host.hpp"
#include "app/stream_state_publisher.hpp"
#include "camera/camera_audio.hpp"
#include "camera/stream_query.hpp"
#include "ndi/ndi_log.hpp"

#include <array>
#include <optional>

namespace tavrin::commands {
namespace {

using boost::asio::awaitable;

// The channel's audio, none without a camera or when it does not answer;
// `failing` keeps a streak of failures to one log line.
awaitable<std::optional<camera::CameraAudioState>> read_audio(app::AppState& state, std::size_t index,
                                                              bool& failing) {
  auto host = co_await app::obsbot_camera_host(state, index);
  // No camera host means no reading. The failing flag is left as it was and nothing is logged.
  if (!host) co_return std::nullopt;
  auto audio = co_await camera::query_camera_audio(*state.http_client, std::move(*host));
  if (audio) {
    failing = false;
    co_return std::move(*audio);
  }
  // Only the first failure of a streak logs. Later ones return none silently until an answer
  // clears the flag.
  if (!failing) {
    failing = true;
    ndi::append_ndi_log("page: audio: camera " + std::to_string(index + 1) + " did not answer — " + audio.error());
  }
  co_return std::nullopt;
}

awaitable<std::optional<camera::CameraStreamState>> read_stream(app::AppState& state, std::size_t index) {
  auto host = co_await app::obsbot_camera_host(state, index);
  if (!host) co_return std::nullopt;
  auto stream = co_await camera::query_camera_stream(*state.http_client, std::move(*host));
  // A failed stream query publishes none, with no log line.
  if (!stream) co_return std::nullopt;
  co_return std::move(*stream);
}

}  // namespace

awaitable<void> run_stream_audio_monitor_task(std::shared_ptr<app::AppState> state, StreamAudioMonitorTiming timing) {
  // All flags start false, so the first failure on each channel is logged.
  std::array<bool, app::kChannelCount> failing{};
  for (;;) {
    for (std::size_t index = 0; index < app::kChannelCount; ++index) {
      auto audio = co_await read_audio(*state, index, failing[index]);
      co_await app::publish_audio_state(*state, index, std::move(audio));
      // A reading taken while a stream change runs must not overwrite its result.
      if (state->stream_change_busy.busy(index)) continue;
      auto stream = co_await read_stream(*state, index);
      // The check is repeated because a change can start while the query is awaited.
      if (state->stream_change_busy.busy(index)) continue;
      co_await app::publish_stream_state(*state, index, std::move(stream));
    }
    // The pause comes after a whole pass, not between channels.
    co_await timing.time.sleep(timing.pause);
  }
}

}  // namespace tavrin::commands

/*
 * A background task that keeps each channel's camera link reading current. For each channel it
 * keeps the time of the last measurement in `measured`, with an empty slot meaning the channel is
 * due now. One pass visits every channel index in turn and then sleeps for `pause`. Readings go
 * out through publish_link_state.
 */
#include "commands/link_monitor.hpp"

#include "app/app_state.hpp"
#include "app/link_state_publisher.hpp"
#include "app/obsbot_camera_host.hpp"
#include "camera/camera_link.hpp"
#include "channel/channel.hpp"
#include "ndi/ndi_recorder.hpp"

#include <array>
#include <optional>

namespace tavrin::commands {

boost::asio::awaitable<void> run_link_monitor_task(std::shared_ptr<app::AppState> state, LinkMonitorTiming timing) {
  std::array<std::optional<MonitorClock::time_point>, app::kChannelCount> measured{};
  for (;;) {
    for (std::size_t index = 0; index < app::kChannelCount; ++index) {
      auto host = co_await app::obsbot_camera_host(*state, index);
      if (!host) {
        // With no host the reading is cleared and the clock is reset, so a newly attached camera
        // is measured on the next pass.
        co_await app::publish_link_state(*state, index, std::nullopt);
        measured[index].reset();
        continue;
      }
      const bool due = !measured[index] || timing.time.now() - *measured[index] >= timing.due_after;
      const auto cached = co_await channel::live_channel_state(state->channels.at(index));
      // A skipped channel keeps its old time, so a camera that passed its due time while recording
      // is measured on the first pass after it stops.
      if (cached.isRecording || ndi::is_armed_in_ndi_recording(*state->recorder, index) || !due) continue;
      auto link = co_await camera::measure_camera_link(*state->http_client, std::move(*host));
      if (link) {
        measured[index] = timing.time.now();
        co_await app::publish_link_state(*state, index, std::move(*link));
      } else {
        // Due again `retry_after` from now.
        measured[index] = timing.time.now() - (timing.due_after - timing.retry_after);
        co_await app::publish_link_state(*state, index, std::nullopt);
      }
    }
    co_await timing.time.sleep(timing.pause);
  }
}

}  // namespace tavrin::commands

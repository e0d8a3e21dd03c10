#include "channel/sequences/recording_step.hpp"

#include "camera/camera_recording.hpp"
#include "camera/camera_request.hpp"
#include "channel/planning/store_steps.hpp"
#include "channel/runtime/state_publication.hpp"
#include "core/unicode.hpp"
#include "transport/osc/osc.hpp"
#include "transport/visca/visca_commands.hpp"
#include "transport/visca/visca_link.hpp"

#include <optional>
#include <string>

namespace tavrin::channel {
namespace {

constexpr std::string_view kNoCard = "There is no card in this camera.";

// Takes the stored isRecording back and shows why.
boost::asio::awaitable<void> refuse_recording(std::shared_ptr<ChannelRuntime> runtime, bool start, std::string reason) {
  runtime->state.isRecording = !start;
  runtime->state.lastError = std::move(reason);
  co_return;
}

// One switch's request, a job of the channel's recording queue: the card is
// checked and the reading held when its turn comes.
boost::asio::awaitable<void> request_tail2_recording(std::shared_ptr<ChannelRuntime> runtime, bool start) {
  if (start) {
    std::optional<CardStatus> card = runtime->state.card;
    if (card && !card->present) {
      co_await refuse_recording(runtime, start, std::string(kNoCard));
      co_return publish_channel_state(*runtime);
    }
  }
  {
    const auto deadline = std::chrono::steady_clock::now() + runtime->timing.recording.hold;
    runtime->reading_control.holds[ReadingKind::Record] = deadline;
  }
  const desk::ChannelConfig config = co_await read_channel_config(runtime);
  std::string host(core::trim_white_space(config.host));
  auto outcome = co_await camera::set_camera_recording(camera::camera_http_client(), std::move(host), start,
                                                      runtime->timing.recording.request);
  if (!outcome) co_await refuse_recording(runtime, start, std::move(outcome.error()));
  publish_channel_state(*runtime);
}

// A start and a quick stop reach the camera in that order, the stop only
// after the start's answer, so that the camera ends as the last switch asked.
boost::asio::awaitable<void> record_on_tail2(std::shared_ptr<ChannelRuntime> runtime, bool start) {
  auto request = request_tail2_recording(runtime, start);
  co_await runtime->record_requests.run(std::move(request));
}

boost::asio::awaitable<void> record_on_tail_air(std::shared_ptr<ChannelRuntime> runtime, bool start) {
  const auto link = runtime->visca_link;
  if (!link || !link->has_osc_link()) co_return;
  const transport::OscMessage message{
      std::string(transport::kOscTailAirPrefix) + std::string(transport::kOscSetRecording), {start ? 1 : 0}};
  link->send_osc(message);
}

}  // namespace

StepSequence record_on_tail2_step(bool start) {
  return [start](std::shared_ptr<ChannelRuntime> runtime, const StepLinks&) {
    return record_on_tail2(std::move(runtime), start);
  };
}

StepSequence record_on_tail_air_step(bool start) {
  return [start](std::shared_ptr<ChannelRuntime> runtime, const StepLinks&) {
    return record_on_tail_air(std::move(runtime), start);
  };
}

}  // namespace tavrin::channel

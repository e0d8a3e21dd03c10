#include "channel/sequences/recording_step.hpp"

#include "camera/camera_recording.hpp"
#include "camera/camera_request.hpp"
#include "channel/runtime/state_publication.hpp"
#include "core/app_log.hpp"
#include "core/unicode.hpp"
#include "transport/osc/osc.hpp"
#include "transport/visca/visca_commands.hpp"
#include "transport/visca/visca_link.hpp"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace tavrin::channel {
namespace {

constexpr std::string_view kNoCard = "There is no card in this camera.";

// Takes the stored isRecording back and shows why.
boost::asio::awaitable<void> refuse_recording(std::shared_ptr<ChannelRuntime> runtime, bool start, std::string reason) {
  runtime->state.isRecording = !start;
  runtime->state.lastError = std::move(reason);
  co_return;
}

// A switch waiting for its request to start: it holds the recording reading
// of its camera until then, also when its request is dropped unstarted.
class WaitingSwitch {
 public:
  WaitingSwitch(std::shared_ptr<ChannelRuntime> runtime, const std::string& host) : runtime_(std::move(runtime)) {
    entry_ = runtime_->waiting_record_switches.insert(host);
  }
  WaitingSwitch(WaitingSwitch&& other) noexcept
      : runtime_(std::exchange(other.runtime_, nullptr)), entry_(other.entry_) {}
  WaitingSwitch& operator=(WaitingSwitch&&) = delete;
  ~WaitingSwitch() { end(); }

  void end() {
    if (auto runtime = std::exchange(runtime_, nullptr)) runtime->waiting_record_switches.erase(entry_);
  }

 private:
  std::shared_ptr<ChannelRuntime> runtime_;
  std::multiset<std::string, std::less<>>::iterator entry_;
};

// Logs what became of a request to a camera the channel no longer speaks to.
void log_outcome_elsewhere(const ChannelRuntime& runtime, const std::string& host, bool start,
                           const core::Result<void>& outcome) {
  const std::string text = "Channel " + std::to_string(runtime.index + 1) + " moved on from " + host +
                           ": its recording " + (start ? "start" : "stop");
  if (outcome)
    core::log_info(text + " went through");
  else
    core::log_warning(text + " failed (" + outcome.error() + ")");
}

// One switch's request to the camera it was made for (`host`, trimmed), a job
// of the channel's recording queue. The card is checked and the reading held
// when its turn comes, and the outcome stored, only while the channel still
// speaks to that camera; else the request still goes out, as the operator's
// last word to that camera, and its outcome is logged.
boost::asio::awaitable<void> request_tail2_recording(std::shared_ptr<ChannelRuntime> runtime, bool start,
                                                     std::string host, WaitingSwitch waiting) {
  waiting.end();
  if (speaks_to_tail2(*runtime, host)) {
    if (start) {
      std::optional<CardStatus> card = runtime->state.card;
      if (card && !card->present) {
        co_await refuse_recording(runtime, start, std::string(kNoCard));
        co_return publish_channel_state(*runtime);
      }
    }
    const auto deadline = std::chrono::steady_clock::now() + runtime->timing.recording.hold;
    runtime->reading_control.holds[ReadingKind::Record] = deadline;
  }
  auto outcome =
      co_await camera::set_camera_recording(camera::camera_http_client(), host, start, runtime->timing.recording.request);
  if (!speaks_to_tail2(*runtime, host)) co_return log_outcome_elsewhere(*runtime, host, start, outcome);
  if (!outcome) co_await refuse_recording(runtime, start, std::move(outcome.error()));
  publish_channel_state(*runtime);
}

// A start and a quick stop reach the camera in that order, the stop only
// after the start's answer, so that the camera ends as the last switch asked.
// The camera is the one the channel speaks to at the switch, and its
// recording reading stays held from the switch on.
boost::asio::awaitable<void> record_on_tail2(std::shared_ptr<ChannelRuntime> runtime, bool start) {
  std::string host(core::trim_white_space(runtime->config.host));
  WaitingSwitch waiting(runtime, host);
  auto request = request_tail2_recording(runtime, start, std::move(host), std::move(waiting));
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

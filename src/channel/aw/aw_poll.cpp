/*
 * Polls an AW camera for one channel until it stops answering. poll_aw_camera first asks the power
 * query, failing the channel if it gets no answer. It then tests for a legacy camera and marks the
 * channel online. Each later pass starts with the exposure query; finish_pass asks the rest of the
 * pass, applies the answers to the state without touching held readings, and publishes. Three
 * failed first queries in a row clear the target and fail the channel.
 */
#include "channel/aw/aw_poll.hpp"

#include "channel/aw/aw_poll_apply.hpp"
#include "channel/readings/reply_time.hpp"
#include "channel/runtime/channel_session.hpp"
#include "channel/runtime/state_publication.hpp"
#include "core/timeout.hpp"
#include "core/unicode.hpp"
#include "transport/aw/aw_command.hpp"
#include "transport/aw/aw_commands.hpp"

namespace tavrin::channel {
namespace {

// Passes in a row whose first query failed before the camera counts as gone.
constexpr unsigned kFailedPassLimit = 3;

// The query's cgi picks the camera or the PTZ endpoint.
boost::asio::awaitable<core::Result<std::string>> ask(const transport::AwTarget& target,
                                                      const transport::AwQuery& query) {
  std::string command(query.command);
  if (query.cgi == transport::AwCgi::Camera) co_return co_await transport::aw_camera_command(target, std::move(command));
  co_return co_await transport::aw_ptz_command(target, std::move(command));
}

// The rest of a pass after its first answer: asks, applies and publishes.
boost::asio::awaitable<void> finish_pass(std::shared_ptr<ChannelRuntime> runtime,
                                         const transport::AwTarget& target, AwPassAnswers answers) {
  const bool legacy = runtime->aw_legacy;
  for (const transport::AwQuery& query : transport::aw_pass_queries(legacy)) {
    auto answer = co_await ask(target, query);
    // A failed query is left out of the answers, so the pass goes on with whatever did answer.
    if (answer) answers.emplace(query.command, std::move(*answer));
  }
  std::set<ReadingKind> held;
  // Readings held by queued sends are passed in, so this pass does not overwrite them.
  held = aw_held_readings(runtime->reading_control);
  {
    // The camera values are copied out, updated by apply_aw_pass, then written back to the
    // runtime.
    AwCameraValues values{runtime->aw_gain_code, runtime->aw_shutter_mode,
                          runtime->aw_shutter_step};
    apply_aw_pass(runtime->state, values, answers, held, legacy, reply_time_ms());
    runtime->aw_gain_code = values.gain_code;
    runtime->aw_shutter_mode = values.shutter_mode;
    runtime->aw_shutter_step = values.shutter_step;
  }
  publish_channel_state(*runtime);
}

}  // namespace

boost::asio::awaitable<bool> poll_aw_camera(std::shared_ptr<ChannelRuntime> runtime, desk::ChannelConfig config) {
  const AwTiming& timing = runtime->timing.aw;
  // The host is trimmed of white space, and the request timeout comes from the channel's AW
  // timing.
  auto target = std::make_shared<transport::AwTarget>(core::trim_white_space(config.host), config.port, timing.request);
  const transport::AwQuery power{transport::kAwPowerQuery, transport::AwCgi::Ptz};
  auto powered = co_await ask(*target, power);
  if (!powered) {
    co_await set_channel_status(runtime, ChannelStatus::Failed, std::move(powered.error()));
    co_return false;
  }
  const transport::AwQuery legacy_test{transport::kAwLegacyTestQuery, transport::AwCgi::Camera};
  auto tested = co_await ask(*target, legacy_test);
  // The camera counts as legacy only when the test query fails with a text containing "does not
  // support". Any other failure, or an answer, counts as newer.
  runtime->aw_legacy = !tested && tested.error().find("does not support") != std::string::npos;
  // Set once the camera has answered, and cleared again when the camera is judged gone.
  runtime->aw_target = target;
  co_await set_channel_status(runtime, ChannelStatus::Online, "");
  unsigned failed_passes = 0;
  const transport::AwQuery exposure{transport::kAwExposureQuery, transport::AwCgi::Camera};
  for (;;) {
    auto first = co_await ask(*target, exposure);
    if (first) {
      // Any answered first query resets the count, so only three failures in a row end polling.
      failed_passes = 0;
      AwPassAnswers answers;
      answers.emplace(transport::kAwExposureQuery, std::move(*first));
      co_await finish_pass(runtime, *target, std::move(answers));
    } else if (++failed_passes >= kFailedPassLimit) {
      runtime->aw_target.reset();
      co_await set_channel_status(runtime, ChannelStatus::Failed, "No reply");
      // Returns true after a lost camera; false is returned only when the power query fails at the
      // start.
      co_return true;
    }
    // The wait follows every pass, answered or not, so a pass's own time adds to the interval.
    co_await core::sleep_for(timing.poll_interval);
  }
}

}  // namespace tavrin::channel

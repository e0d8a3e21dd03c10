/*
 * Runs one camcorder session. It opens the session and marks the channel online. It then polls in
 * a loop: it asks each polled setting, adds the session's telemetry and model name to an
 * HcropRound, applies the round to the state and publishes. Three rounds in a row without a single
 * answer end the loop. The session is then logged out within timing.logout, or dropped if that
 * does not succeed, cleared from the runtime, and the channel is marked Failed with "No reply".
 * The result is false when the session could not open and true when it ended after being online.
 */
#include "channel/hcrop/hcrop_session_task.hpp"

#include "channel/hcrop/hcrop_readings.hpp"
#include "channel/readings/reply_time.hpp"
#include "channel/runtime/channel_session.hpp"
#include "channel/runtime/state_publication.hpp"
#include "core/timeout.hpp"
#include "core/unicode.hpp"
#include "transport/hcrop/hcrop_commands.hpp"
#include "transport/hcrop/hcrop_session.hpp"

namespace tavrin::channel {
namespace {

// Rounds in a row without any answer that end the session.
constexpr int kEmptyRoundLimit = 3;

// Asks every polled setting in turn; the answers that came, by setting name.
boost::asio::awaitable<std::map<std::string, std::string, std::less<>>> ask_settings(
    std::shared_ptr<transport::HcropSession> session) {
  // A setting whose query fails is only left out; the round goes on with the next one.
  std::map<std::string, std::string, std::less<>> answers;
  for (std::string_view setting : hcrop_polled_settings) {
    auto answer = co_await transport::hcrop_query_value(session, transport::hcrop_ask(setting));
    if (answer) answers.emplace(setting, std::move(*answer));
  }
  co_return answers;
}

boost::asio::awaitable<HcropSuppression> suppressed_readings(const std::shared_ptr<ChannelRuntime>& runtime) {
  // Taken once, so all four checks use the same instant.
  const auto now = std::chrono::steady_clock::now();
  HcropSuppression suppression;
  suppression.red_gain = is_reading_suppressed(runtime->reading_control, ReadingKind::RedGain, now);
  suppression.blue_gain = is_reading_suppressed(runtime->reading_control, ReadingKind::BlueGain, now);
  suppression.brightness = is_reading_suppressed(runtime->reading_control, ReadingKind::Brightness, now);
  suppression.focus_mode = is_reading_suppressed(runtime->reading_control, ReadingKind::FocusMode, now);
  co_return suppression;
}

}  // namespace

boost::asio::awaitable<void> logout_hcrop_session(std::shared_ptr<transport::HcropSession> session,
                                                  std::chrono::steady_clock::duration limit) {
  const bool logged_out = co_await core::with_timeout(limit, transport::hcrop_disconnect(session));
  // When the orderly disconnect is not reported done within `limit`, the session is dropped
  // instead.
  if (!logged_out) co_await transport::hcrop_drop(std::move(session));
}

boost::asio::awaitable<bool> run_hcrop_session(std::shared_ptr<ChannelRuntime> runtime, desk::ChannelConfig config) {
  const HcropSessionTiming& timing = runtime->timing.hcrop;
  // Host and username are trimmed of white space; the password is passed as it stands.
  auto session = std::make_shared<transport::HcropSession>(
      std::string(core::trim_white_space(config.host)), config.port,
      std::string(core::trim_white_space(config.username)), std::move(config.password), timing.link);
  auto opened = co_await transport::open_hcrop_session(session);
  if (!opened) {
    // The open error becomes the status text, and runtime->hcrop_session is not set.
    co_await set_channel_status(runtime, ChannelStatus::Failed, opened.error());
    co_return false;
  }
  runtime->hcrop_session = session;
  co_await set_channel_status(runtime, ChannelStatus::Online, "");
  HcropRound round;
  {
    // The model name is read once, when the session opens; the rounds reuse it.
    auto model = co_await session->model_name.lock();
    round.model_name = *model;
  }

  // Reset by any round that brings at least one answer.
  int empty_rounds = 0;
  for (;;) {
    round.answers = co_await ask_settings(session);
    if (round.answers.empty()) {
      // Example: the third empty round in a row breaks out at once, without another sleep.
      if (++empty_rounds >= kEmptyRoundLimit) break;
      co_await core::sleep_for(timing.poll);
      continue;
    }
    empty_rounds = 0;
    {
      auto telemetry = co_await session->telemetry->lock();
      // The telemetry is copied under its lock, so the round works on one consistent record.
      round.telemetry = *telemetry;
    }
    round.suppression = co_await suppressed_readings(runtime);
    apply_hcrop_round(runtime->state, round);
    // Only rounds with answers count as replies.
    runtime->state.diagnostics.repliesReceived += 1;
    runtime->state.diagnostics.lastReplyAt = reply_time_ms();
    publish_channel_state(*runtime);
    co_await core::sleep_for(timing.poll);
  }
  // Reached only through the empty-round limit.
  co_await logout_hcrop_session(session, timing.logout);
  runtime->hcrop_session.reset();
  co_await set_channel_status(runtime, ChannelStatus::Failed, "No reply");
  co_return true;
}

}  // namespace tavrin::channel

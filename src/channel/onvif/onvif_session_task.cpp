/*
 * Runs one ONVIF session attempt. It connects, stores the session on the runtime, goes online,
 * then polls the PTZ status and imaging settings at the poll interval. Only consecutive failed
 * position queries end the session, and imaging failures are skipped. Every cycle publishes the
 * state, then the loop clears the session and reports "No reply".
 */
#include "channel/onvif/onvif_session_task.hpp"

#include "channel/onvif/onvif_readings.hpp"
#include "channel/readings/reply_time.hpp"
#include "channel/runtime/channel_session.hpp"
#include "channel/runtime/state_publication.hpp"
#include "core/timeout.hpp"
#include "core/unicode.hpp"
#include "transport/onvif/onvif_ptz.hpp"
#include "transport/onvif/onvif_soap.hpp"

namespace tavrin::channel {
namespace {

// Position queries in a row that may fail before the session ends.
constexpr int kPositionFailureLimit = 4;

// The imaging settings, when the camera has an Imaging service and answers
// readably; any failure is passed over.
boost::asio::awaitable<std::optional<transport::OnvifImagingReading>> poll_imaging(
    const transport::OnvifSession& session) {
  auto target = transport::onvif_imaging_target(session);
  // A camera without an Imaging target skips imaging for this cycle.
  if (!target) co_return std::nullopt;
  std::string body = transport::onvif_get_imaging_settings_body(target->token);
  auto answer = co_await transport::onvif_soap_call(session, std::move(target->address), std::move(body));
  if (!answer) co_return std::nullopt;
  co_return read_onvif_poll_imaging(*answer);
}

// One poll cycle; returns the count of failed position queries in a row.
boost::asio::awaitable<int> poll_once(std::shared_ptr<ChannelRuntime> runtime,
                                      std::shared_ptr<transport::OnvifSession> session, int position_failures) {
  // A successful position query resets the failure count. A failed one records the error and adds
  // one.
  auto position = co_await transport::onvif_get_status(*session);
  if (position) {
    apply_onvif_position(runtime->state, *position);
    runtime->state.diagnostics.repliesReceived += 1;
    runtime->state.diagnostics.lastReplyAt = reply_time_ms();
    position_failures = 0;
  } else {
    runtime->state.diagnostics.requestsFailed += 1;
    runtime->state.lastError = position.error();
    position_failures += 1;
  }
  if (auto imaging = co_await poll_imaging(*session)) {
    // wb_manual is set from the camera's white balance mode before the reading is applied.
    runtime->wb_manual = !imaging->white_balance_auto;
    apply_onvif_imaging(runtime->state, *imaging);
  }
  // The state is published every cycle, even when both queries failed.
  publish_channel_state(*runtime);
  co_return position_failures;
}

}  // namespace

boost::asio::awaitable<bool> run_onvif_session(std::shared_ptr<ChannelRuntime> runtime, desk::ChannelConfig config) {
  // The host is trimmed of white space, and each request uses the configured ONVIF request
  // timeout.
  auto session = std::make_shared<transport::OnvifSession>(core::trim_white_space(config.host), config.port,
                                                          runtime->timing.onvif.request);
  auto connected = co_await transport::onvif_connect(*session);
  if (!connected) {
    co_await set_channel_status(runtime, ChannelStatus::Failed, connected.error());
    co_return false;
  }
  // The session is stored on the runtime before the status goes Online.
  runtime->onvif_session = session;
  co_await set_channel_status(runtime, ChannelStatus::Online, "");

  int position_failures = 0;
  for (;;) {
    position_failures = co_await poll_once(runtime, session, position_failures);
    // The limit is checked before the sleep, so the fourth failure in a row ends the loop without
    // another wait.
    if (position_failures >= kPositionFailureLimit) break;
    co_await core::sleep_for(runtime->timing.onvif.poll);
  }
  // The session is cleared before Failed is reported. True is returned because the channel had
  // been online.
  runtime->onvif_session.reset();
  co_await set_channel_status(runtime, ChannelStatus::Failed, "No reply");
  co_return true;
}

}  // namespace tavrin::channel

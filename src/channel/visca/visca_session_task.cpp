#include "channel/visca/visca_session_task.hpp"

#include "channel/readings/reading_query.hpp"
#include "channel/readings/record_status_task.hpp"
#include "channel/runtime/channel_session.hpp"
#include "channel/runtime/state_publication.hpp"
#include "channel/visca/visca_poll.hpp"
#include "core/timeout.hpp"
#include "core/unicode.hpp"
#include "transport/osc/osc_link.hpp"
#include "transport/visca/visca_link.hpp"

#include <string>
#include <string_view>
#include <variant>

namespace tavrin::channel {
namespace {

// Every this many-th regular pass asks for every reading.
constexpr std::uint64_t kFullPassEvery = 8;

// The probe's completion payload, or the text the attempt fails with.
boost::asio::awaitable<core::Result<std::vector<std::uint8_t>>> probe_camera(
    std::shared_ptr<transport::ViscaLink> link) {
  auto reply = co_await transport::send_visca_command(
      std::move(link), transport::build_visca_inquiry(transport::ViscaInquiryKind::ExposureMode));
  if (!reply) co_return std::unexpected(transport::format_visca_error(reply.error()));
  auto* completion = std::get_if<transport::ViscaCompletion>(&*reply);
  if (!completion) co_return std::unexpected(std::string("Malformed reply"));
  co_return std::move(completion->payload);
}

boost::asio::awaitable<void> store_link(const std::shared_ptr<ChannelRuntime>& runtime,
                                        std::shared_ptr<transport::ViscaLink> link) {
  runtime->visca_link = std::move(link);
  co_return;
}

boost::asio::awaitable<bool> is_busy_or_held(const std::shared_ptr<ChannelRuntime>& runtime) {
  if (runtime->converging_shutter || runtime->iso_stepping) co_return true;
  co_return co_await is_polling_held(runtime);
}

// Polls until a pass finds the camera lost: a full pass at once, then after
// the slot's stagger one pass per period, every eighth of them full.
boost::asio::awaitable<void> run_poll_schedule(const std::shared_ptr<ChannelRuntime>& runtime) {
  const auto& timing = runtime->timing.visca;
  if (!co_await poll_visca_readings(runtime, false)) co_return;
  publish_channel_state(*runtime);
  co_await core::sleep_for(timing.slot_stagger * static_cast<int>(runtime->index));
  std::uint64_t passes = 0;
  for (;;) {
    co_await core::sleep_for(timing.poll);
    if (co_await is_busy_or_held(runtime)) continue;
    ++passes;
    if (!co_await poll_visca_readings(runtime, passes % kFullPassEvery != 0)) co_return;
    publish_channel_state(*runtime);
  }
}

// Opens the OBSBOT kinds' OSC link and hands it to the VISCA link; the
// socket error's own text when it cannot be opened.
boost::asio::awaitable<core::Result<void>> add_osc_link(transport::ViscaLink& link, std::string_view host) {
  auto osc = co_await transport::open_osc_link(host);
  if (!osc) co_return std::unexpected(osc.error());
  link.attach_osc_link(std::move(*osc));
  co_return core::Result<void>{};
}

boost::asio::awaitable<void> end_session(const std::shared_ptr<ChannelRuntime>& runtime) {
  const core::TaskHandle record_status = runtime->session_tasks->abort(kRecordStatusTaskName);
  // Ended before the readings it keeps are cleared, so that it cannot store
  // one after.
  co_await record_status.ended();
  runtime->state.recordSeconds = 0;
  runtime->state.card.reset();
  co_await store_link(runtime, nullptr);
  co_await set_channel_status(runtime, ChannelStatus::Failed, "No reply");
}

}  // namespace

bool carries_osc_link(desk::ProtocolKind kind) {
  return kind == desk::ProtocolKind::ObsbotTail2 || kind == desk::ProtocolKind::ObsbotTailAir;
}

boost::asio::awaitable<bool> run_visca_session(const std::shared_ptr<ChannelRuntime>& runtime, desk::ChannelConfig config) {
  const std::string host(core::trim_white_space(config.host));
  auto opened = co_await transport::open_visca_link(host, config.port, config.protocolKind, config.viscaTransport,
                                                    runtime->timing.visca.link);
  if (!opened) {
    co_await set_channel_status(runtime, ChannelStatus::Failed, opened.error());
    co_return false;
  }
  if (carries_osc_link(config.protocolKind)) {
    auto osc = co_await add_osc_link(**opened, host);
    if (!osc) {
      co_await set_channel_status(runtime, ChannelStatus::Failed, osc.error());
      co_return false;
    }
  }
  auto probed = co_await probe_camera(*opened);
  if (!probed) {
    co_await set_channel_status(runtime, ChannelStatus::Failed, probed.error());
    co_return false;
  }
  co_await store_link(runtime, std::move(*opened));
  runtime->unanswered_inquiries = 0;
  // What went unanswered while the camera was away is asked for again.
  co_await forget_no_reply_marks(runtime);
  describe_camera_reading(*runtime, transport::ViscaInquiryKind::ExposureMode, *probed, false);
  co_await set_channel_status(runtime, ChannelStatus::Online, "");
  if (config.protocolKind == desk::ProtocolKind::ObsbotTail2) co_await start_record_status_task(runtime, host);

  co_await run_poll_schedule(runtime);
  co_await end_session(runtime);
  co_return true;
}

}  // namespace tavrin::channel

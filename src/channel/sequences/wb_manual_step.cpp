/*
 * Switches a channel into manual R/B white balance. The cached state changes and is published
 * first, so the desk shows the mode before the camera answers. The gains come from the cache,
 * reset to the kind's neutral when both still hold the untouched value (except on a Tail 2). An
 * ONVIF session gets the mode and both gains as three requests; otherwise VISCA packets go out in
 * one send.
 */
#include "channel/sequences/wb_manual_step.hpp"

#include "channel/planning/exposure_ranges.hpp"
#include "channel/planning/store_steps.hpp"
#include "channel/runtime/state_publication.hpp"
#include "channel/sends/send_path.hpp"
#include "channel/sends/step_sends.hpp"
#include "transport/aw/aw_values.hpp"
#include "transport/onvif/onvif_imaging.hpp"
#include "transport/onvif/onvif_session.hpp"
#include "transport/onvif/onvif_soap.hpp"
#include "transport/visca/visca_commands.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace tavrin::channel {
namespace {

using desk::ProtocolKind;

// The white-balance mode a VISCA camera takes for manual R/B.
constexpr int kViscaManualWbMode = 5;
// An untouched pair: both gains still at their starting value.
constexpr std::int32_t kUntouchedGain = 18;

// The red and blue gains to send, already clamped to the kind's range.
struct Gains {
  std::int32_t red;
  std::int32_t blue;
};

// Switches the cached state to the manual mode and returns the gains to send.
boost::asio::awaitable<Gains> enter_manual_mode(ChannelRuntime& runtime, ProtocolKind kind) {
  const auto range = rb_gain_range(kind);
  runtime.state.wbMode = kManualRbWbMode;
  // Both at kUntouchedGain counts as never set and is replaced by the neutral value; a Tail 2
  // keeps 18.
  if (runtime.state.rbRed == kUntouchedGain && runtime.state.rbBlue == kUntouchedGain &&
      kind != ProtocolKind::ObsbotTail2) {
    runtime.state.rbRed = range.neutral;
    runtime.state.rbBlue = range.neutral;
  }
  // Clamped only on return: a cached red above range.highest stays in the state but is sent as
  // highest.
  co_return Gains{std::clamp(runtime.state.rbRed, range.lowest, range.highest),
                  std::clamp(runtime.state.rbBlue, range.lowest, range.highest)};
}

}  // namespace

boost::asio::awaitable<void> apply_wb_mode(std::shared_ptr<ChannelRuntime> runtime) {
  runtime->wb_manual = true;
  const desk::ChannelConfig config = co_await read_channel_config(runtime);
  const ProtocolKind kind = config.protocolKind;
  const Gains gains = co_await enter_manual_mode(*runtime, kind);
  publish_channel_state(*runtime);

  if (auto session = co_await current_onvif_session(runtime)) {
    OnvifRequests manual{{onvif_request(transport::onvif_set_wb_mode, false),
                          onvif_request(transport::onvif_set_imaging_settings,
                                        transport::onvif_cr_gain_fragment(gains.red)),
                          onvif_request(transport::onvif_set_imaging_settings,
                                        transport::onvif_cb_gain_fragment(gains.blue))}};
    co_await send_onvif_requests(runtime, std::move(session), std::move(manual));
    publish_channel_state(*runtime);
    co_return;
  }

  std::vector<transport::ViscaPacket> packets;
  // The Tail 2 gets no mode packet, only the two gains, each clamped again by the protocol's own
  // gain limits.
  if (kind != ProtocolKind::ObsbotTail2) packets.push_back(*transport::build_visca_wb_mode(kViscaManualWbMode));
  packets.push_back(transport::build_visca_red_gain(transport::clamp_rb_gain_for_protocol(kind, gains.red)));
  packets.push_back(transport::build_visca_blue_gain(transport::clamp_rb_gain_for_protocol(kind, gains.blue)));
  co_await send_camera_command(std::move(runtime), std::move(packets), std::nullopt);
}

ChannelStep manual_wb_step() {
  return sequence_step(apply_wb_mode);
}

}  // namespace tavrin::channel

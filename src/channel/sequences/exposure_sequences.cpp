/*
 * Applies ISO and red/blue gain requests over whichever link the channel has, and builds the steps
 * that run them as sequences. An ISO goes to an ONVIF session as a gain setting when there is one;
 * otherwise it is stored and, on a VISCA link, handed to the OSC follow-up or to the gain
 * stepping. A red or blue gain goes to an AW target first, then, in the manual white-balance mode
 * only, to ONVIF or as one unsuppressed VISCA packet. The ONVIF and AW paths publish after their
 * exchange.
 */
#include "channel/sequences/exposure_sequences.hpp"

#include "channel/aw/aw_send.hpp"
#include "channel/onvif/onvif_values.hpp"
#include "channel/planning/exposure_ranges.hpp"
#include "channel/planning/store_steps.hpp"
#include "channel/readings/reading_hold.hpp"
#include "channel/runtime/state_publication.hpp"
#include "channel/sends/send_path.hpp"
#include "channel/sends/step_sends.hpp"
#include "channel/sequences/exposure_sequence_tasks.hpp"
#include "channel/visca/visca_link_slot.hpp"
#include "transport/aw/aw_values.hpp"
#include "transport/onvif/onvif_imaging.hpp"
#include "transport/onvif/onvif_session.hpp"
#include "transport/onvif/onvif_soap.hpp"
#include "transport/visca/visca_commands.hpp"
#include "transport/visca/visca_exposure.hpp"
#include "transport/visca/visca_link.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace tavrin::channel {
namespace {

using transport::ViscaInquiryKind;

// These are the bounds of normalized_iso, so every ISO passed on is a multiple of 100 from 100 to
// 6400.
constexpr std::int64_t kLowestIso = 100;
constexpr std::int64_t kHighestIso = 6400;
boost::asio::awaitable<void> apply_onvif_iso(std::shared_ptr<ChannelRuntime> runtime,
                                             std::shared_ptr<transport::OnvifSession> session, std::int32_t iso) {
  // The ISO is stored first; requested_iso is left unchanged on this path.
  co_await store_state_field(runtime, &ChannelState::iso, iso);
  std::string fragment = transport::onvif_gain_fragment(onvif_gain_for_set_iso(iso));
  OnvifRequests gain{{onvif_request(transport::onvif_set_imaging_settings, std::move(fragment))}};
  co_await send_onvif_requests(runtime, std::move(session), std::move(gain));
  publish_channel_state(*runtime);
}

// The camera's gain is stepped towards the ISO; a stepping already running
// takes the new target.
boost::asio::awaitable<void> step_gain_to_iso(std::shared_ptr<ChannelRuntime> runtime, std::int32_t iso) {
  // Written before the running check so a stepping already under way sees it; the ISO is in
  // hundreds, e.g. 3200 gives 32, clamped to 1..64.
  runtime->iso_target = static_cast<std::uint32_t>(std::clamp(iso / 100, 1, 64));
  hold_polling_until(*runtime, runtime->timing.sequences.poll_hold_for_gain_steps);
  // The poll hold is renewed on each call, but only the first call raises iso_stepping and starts
  // the task.
  if (std::exchange(runtime->iso_stepping, true)) co_return;
  co_await start_iso_stepping(std::move(runtime));
}

boost::asio::awaitable<void> apply_aw_rb_gain(std::shared_ptr<ChannelRuntime> runtime,
                                              std::shared_ptr<transport::AwTarget> target, bool red,
                                              std::int32_t value) {
  // The AW range is fixed at -150..150 whatever the protocol, so 200 is stored as 150.
  const std::int32_t gain = std::clamp(value, -150, 150);
  co_await store_state_field(runtime, red ? &ChannelState::rbRed : &ChannelState::rbBlue, gain);
  std::string command = runtime->aw_legacy ? (red ? "ORI:" : "OBI:") + transport::format_aw_offset(gain)
                                           : (red ? "OSG:39:" : "OSG:3A:") + transport::format_aw_pedestal(gain);
  co_await send_aw_command(runtime, std::move(target), std::move(command),
                           red ? ViscaInquiryKind::RedGain : ViscaInquiryKind::BlueGain);
  publish_channel_state(*runtime);
}

// One packet, the newest of its gain only; the reading is neither suppressed
// nor read back.
boost::asio::awaitable<void> send_visca_rb_gain(std::shared_ptr<ChannelRuntime> runtime, desk::ProtocolKind kind,
                                                bool red, std::int32_t value) {
  const std::int32_t byte = transport::clamp_rb_gain_for_protocol(kind, value);
  auto packet = red ? transport::build_visca_red_gain(byte) : transport::build_visca_blue_gain(byte);
  const ReadingKind reading = red ? ViscaInquiryKind::RedGain : ViscaInquiryKind::BlueGain;
  return send_unsuppressed_command(std::move(runtime), std::move(packet), reading);
}

}  // namespace

std::int32_t normalized_iso(std::int32_t iso) {
  // Rounds half away from zero to hundreds: 149 gives 1 (100), 250 gives 3 (300), -30 gives 0 and
  // then clamps to 100, and 7000 clamps to 6400.
  const std::int64_t hundreds = (std::int64_t{iso} + (iso < 0 ? -50 : 50)) / 100;
  return static_cast<std::int32_t>(std::clamp(hundreds * 100, kLowestIso, kHighestIso));
}

boost::asio::awaitable<void> apply_iso(std::shared_ptr<ChannelRuntime> runtime, std::int32_t iso) {
  const std::int32_t normalized = normalized_iso(iso);
  if (auto session = co_await current_onvif_session(runtime)) {
    co_await apply_onvif_iso(runtime, std::move(session), normalized);
    co_return;
  }
  // Set only off the ONVIF path and before the link check, so it holds even when there is no link.
  runtime->requested_iso = static_cast<std::uint32_t>(normalized);
  co_await store_state_field(runtime, &ChannelState::iso, normalized);
  const auto link = co_await take_visca_link(runtime);
  if (!link) co_return;
  hold_polling_until(*runtime, runtime->timing.sequences.poll_hold_after_iso);
  // With an OSC link the Gain reading is suppressed, and the ISO goes out in the delayed OSC
  // message instead of through gain steps.
  if (link->has_osc_link()) {
    co_await suppress_reading_for_send(runtime, ViscaInquiryKind::Gain);
    co_await start_osc_follow_up(std::move(runtime));
    co_return;
  }
  co_await step_gain_to_iso(std::move(runtime), normalized);
}

boost::asio::awaitable<void> apply_rb_gain(std::shared_ptr<ChannelRuntime> runtime, bool red, std::int32_t value) {
  // An AW target takes the gain before the wb_manual check below, so this path does not look at
  // the white-balance mode.
  if (auto target = co_await current_link(runtime)) {
    co_await apply_aw_rb_gain(std::move(runtime), std::move(target), red, value);
    co_return;
  }
  // A red or blue gain only exists in the manual R/B mode.
  if (!runtime->wb_manual) co_return;
  const desk::ChannelConfig config = co_await read_channel_config(runtime);
  const auto range = rb_gain_range(config.protocolKind);
  // Clamped before it is stored, so the stored value stays within rb_gain_range of the configured
  // protocol.
  const std::int32_t gain = std::clamp(value, range.lowest, range.highest);
  co_await store_state_field(runtime, red ? &ChannelState::rbRed : &ChannelState::rbBlue, gain);
  if (auto session = co_await current_onvif_session(runtime)) {
    std::string fragment = red ? transport::onvif_cr_gain_fragment(gain) : transport::onvif_cb_gain_fragment(gain);
    OnvifRequests gains{{onvif_request(transport::onvif_set_imaging_settings, std::move(fragment))}};
    co_await send_onvif_requests(runtime, std::move(session), std::move(gains));
    publish_channel_state(*runtime);
    co_return;
  }
  co_await send_visca_rb_gain(std::move(runtime), config.protocolKind, red, gain);
}

ChannelStep iso_step(std::int32_t iso) {
  return sequence_step(apply_iso, iso);
}

ChannelStep nudge_iso_step(const ChannelState& state, bool up) {
  // A gainRaw above zero wins over the stored ISO: a gainRaw of 8 gives a base of 800.
  const std::int32_t base = state.gainRaw > 0 ? state.gainRaw * 100 : state.iso;
  return iso_step(transport::step_iso_third_stop(base, up ? transport::IsoDirection::Up : transport::IsoDirection::Down));
}

ChannelStep rb_gain_step(bool wb_manual, bool red, std::int32_t value) {
  // Outside the manual mode the step only publishes the current state.
  if (!wb_manual) return publish_step();
  return sequence_step(apply_rb_gain, red, value);
}

}  // namespace tavrin::channel

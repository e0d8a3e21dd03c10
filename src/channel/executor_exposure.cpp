// Exposure actions: automatic exposure, backlight, flicker, compensation,
// shutter, exposure time, iris, ISO and gain.
#include "channel/aw/aw_send.hpp"
#include "channel/aw/aw_steps.hpp"
#include "channel/executor_groups.hpp"
#include "channel/executor_steps.hpp"
#include "channel/exposure_sequences.hpp"
#include "channel/shutter_step.hpp"
#include "channel/state_publication.hpp"
#include "channel/store_steps.hpp"
#include "transport/aw/aw_commands.hpp"
#include "transport/onvif/onvif_imaging.hpp"
#include "transport/onvif/onvif_soap.hpp"
#include "transport/visca/visca_commands.hpp"
#include "transport/visca/visca_exposure.hpp"

#include <algorithm>
#include <cmath>

namespace tavrin::channel {
namespace {

using desk::ProtocolKind;

// The ONVIF gain that goes with a manual switch: 0 below ISO 100, then 15
// steps over the six stops up to ISO 6400.
std::int32_t onvif_gain_for_iso(std::int32_t iso) {
  // Worked values: ISO 100 gives 0 stops. ISO 800 gives log2(8) / 6 = 0.5, and 0.5 × 15 = 7.5,
  // which rounds away from zero to 8. ISO 6400 and above clamp to 15.
  if (iso < 100) return 0;
  const double stops = (std::log2(static_cast<double>(iso)) - std::log2(100.0)) / 6.0;
  return round_half_away(std::clamp(stops, 0.0, 1.0) * 15.0);
}

struct IrisRange {
  std::int32_t lowest;
  std::int32_t highest;
};

// Each protocol's iris range. Any kind not listed uses 0..17.
IrisRange iris_range(ProtocolKind kind) {
  switch (kind) {
    case ProtocolKind::PanasonicAW:
      return {1365, 4095};
    case ProtocolKind::Onvif:
      return {0, 13};
    case ProtocolKind::PanasonicHcRop:
      return {1695, 8000};
    default:
      return {0, 17};
  }
}

boost::asio::awaitable<void> set_exposure_auto(std::shared_ptr<ChannelRuntime> runtime, bool automatic) {
  // The state is stored first for every protocol, before any link is looked up.
  co_await store_state_field(runtime, &ChannelState::exposureAuto, automatic);
  if (auto onvif = co_await current_onvif_session(runtime)) {
    auto mode = co_await transport::onvif_set_exposure_mode(*onvif, automatic);
    // Switching to automatic finishes on the mode's own outcome.
    if (automatic) co_return co_await finish_onvif_step(runtime, std::move(mode));
    // When switching to manual, the mode's outcome is only recorded. A gain derived from the
    // cached ISO is then sent, and that second call's outcome finishes the step.
    co_await record_onvif_result(runtime, std::move(mode));
    const std::int32_t iso = (co_await runtime->state.lock())->iso;
    std::string fragment = transport::onvif_gain_fragment(onvif_gain_for_iso(iso));
    auto gain = co_await transport::onvif_set_imaging_settings(*onvif, std::move(fragment));
    co_return co_await finish_onvif_step(runtime, std::move(gain));
  }
  if (auto aw = co_await current_link(runtime))
    co_return co_await finish_aw_direct(runtime, std::move(aw), transport::aw_exposure_auto_command(automatic));
  // The VISCA builder is given the negation of automatic.
  co_await finish_visca_step(runtime, transport::build_visca_exposure_mode(!automatic), ReadingKind::ExposureMode);
}

boost::asio::awaitable<void> set_backlight(std::shared_ptr<ChannelRuntime> runtime, ProtocolKind kind, bool on) {
  co_await store_state_field(runtime, &ChannelState::backlight, on);
  if (auto onvif = co_await current_onvif_session(runtime)) {
    auto outcome = co_await transport::onvif_set_backlight(*onvif, on);
    co_return co_await finish_onvif_step(runtime, std::move(outcome));
  }
  if (auto aw = co_await current_link(runtime))
    co_return co_await finish_aw_direct(runtime, std::move(aw), transport::aw_backlight_command(on));
  // A kind outside the VISCA family with no ONVIF or AW link keeps the stored value, but sends
  // nothing and publishes nothing.
  if (!is_visca_family(kind)) co_return;
  co_await finish_visca_step(runtime, transport::build_visca_backlight(on), ReadingKind::Backlight);
}

boost::asio::awaitable<void> set_flicker(std::shared_ptr<ChannelRuntime> runtime, ProtocolKind kind,
                                         std::int32_t value) {
  // Flicker applies only to the VISCA family; other kinds return with nothing stored or published.
  if (!is_visca_family(kind)) co_return;
  // Only 0..2 is accepted; any other value republishes the unchanged state.
  if (value < 0 || value > 2) co_return co_await publish_channel_state(runtime);
  co_await store_state_field(runtime, &ChannelState::flicker, value);
  // Kato cameras get their own flicker command and reading kind.
  if (kind == ProtocolKind::KatoVision)
    co_return co_await finish_visca_step(runtime, transport::build_visca_flicker_kato(value), ReadingKind::FlickerKato);
  co_await finish_visca_step(runtime, transport::build_visca_flicker(value), ReadingKind::Flicker);
}

boost::asio::awaitable<void> set_exposure_compensation(std::shared_ptr<ChannelRuntime> runtime, ProtocolKind kind,
                                                       std::int32_t value) {
  if (!is_visca_family(kind)) co_return;
  // Out-of-range values are clamped, not rejected: -3 becomes 0, and 25 becomes 18.
  const std::int32_t clamped = std::clamp(value, 0, 18);
  co_await store_state_field(runtime, &ChannelState::exposureCompensation, clamped);
  co_await finish_visca_step(runtime, transport::build_visca_exposure_compensation(clamped),
                             ReadingKind::ExposureCompensation);
}

boost::asio::awaitable<void> set_shutter(std::shared_ptr<ChannelRuntime> runtime, std::int32_t code) {
  // A direct shutter code is ignored on an AW link, with nothing published. Elsewhere
  // apply_shutter carries out the change.
  const auto aw = co_await current_link(runtime);
  if (aw) co_return;
  co_await apply_shutter(runtime, code);
  co_await publish_channel_state(runtime);
}

boost::asio::awaitable<void> nudge_shutter(std::shared_ptr<ChannelRuntime> runtime, bool up) {
  if (auto aw = co_await current_link(runtime)) {
    // Legacy AW cameras are stepped by step_aw_legacy_shutter and then published. Other AW cameras
    // take their own up or down command.
    if (runtime->aw_legacy) {
      co_await step_aw_legacy_shutter(runtime, std::move(aw), up);
      co_return co_await publish_channel_state(runtime);
    }
    std::string command(up ? transport::kAwShutterUp : transport::kAwShutterDown);
    co_return co_await finish_aw_direct(runtime, std::move(aw), std::move(command));
  }
  // A faster shutter has the lower code.
  const std::int32_t code = (co_await runtime->state.lock())->shutterCode;
  // For example, a cached code of 30 nudged up asks for 29, and nudged down asks for 31.
  // apply_shutter receives the code unclamped.
  co_await apply_shutter(runtime, up ? code - 1 : code + 1);
  co_await publish_channel_state(runtime);
}

boost::asio::awaitable<void> set_exposure_time(std::shared_ptr<ChannelRuntime> runtime, std::int32_t value) {
  // The value is clamped to 5..21. Only ONVIF sends it; other protocols keep the stored value and
  // publish.
  const std::int32_t clamped = std::clamp(value, 5, 21);
  co_await store_state_field(runtime, &ChannelState::exposureTime, clamped);
  if (auto onvif = co_await current_onvif_session(runtime)) {
    auto outcome = co_await transport::onvif_set_exposure_time(*onvif, clamped);
    co_return co_await finish_onvif_step(runtime, std::move(outcome));
  }
  co_await publish_channel_state(runtime);
}

boost::asio::awaitable<void> set_iris(std::shared_ptr<ChannelRuntime> runtime, ProtocolKind kind, std::int32_t value) {
  // Tail 2 and Tail Air take no iris: nothing is stored, sent or published.
  if (kind == ProtocolKind::ObsbotTail2 || kind == ProtocolKind::ObsbotTailAir) co_return;
  const IrisRange range = iris_range(kind);
  // For example, an AW value of 500 becomes 1365, and a value of 20 on a kind using the default
  // range becomes 17.
  const std::int32_t clamped = std::clamp(value, range.lowest, range.highest);
  co_await store_state_field(runtime, &ChannelState::iris, clamped);
  if (auto onvif = co_await current_onvif_session(runtime)) {
    auto outcome = co_await transport::onvif_set_iris(*onvif, clamped);
    co_return co_await finish_onvif_step(runtime, std::move(outcome));
  }
  if (auto aw = co_await current_link(runtime)) {
    co_await send_aw_command(runtime, std::move(aw), transport::aw_iris_command(clamped), ReadingKind::Iris);
    co_return co_await publish_channel_state(runtime);
  }
  // Only generic VISCA and Kato get a VISCA iris command. Other kinds keep the stored value and
  // republish.
  if (kind != ProtocolKind::GenericVisca && kind != ProtocolKind::KatoVision)
    co_return co_await publish_channel_state(runtime);
  co_await finish_visca_step(runtime, transport::build_visca_iris(clamped), ReadingKind::Iris);
}

// An AW camera's gain code and its command; 128 is automatic gain.
boost::asio::awaitable<void> send_aw_gain(std::shared_ptr<ChannelRuntime> runtime,
                                          std::shared_ptr<transport::AwTarget> aw, std::uint32_t code) {
  // The gain code is stored before the command goes out, so the state already carries it while the
  // send runs.
  co_await store_aw_gain(runtime, code);
  co_await send_aw_command(runtime, std::move(aw), transport::aw_gain_command(code), ReadingKind::Gain);
  co_await publish_channel_state(runtime);
}

constexpr std::uint32_t kAwAutomaticGain = 128;

boost::asio::awaitable<void> nudge_iso(std::shared_ptr<ChannelRuntime> runtime, bool up) {
  // The whole state is copied once, so both the AW and the ISO paths work from one snapshot.
  const ChannelState cached = *co_await runtime->state.lock();
  if (auto aw = co_await current_link(runtime)) {
    // From automatic gain (128), the first nudge lands on 8 in either direction. Otherwise the
    // code moves one step within 8..44 on legacy cameras or 8..50 on others. For example, 44 up on
    // a legacy camera stays at 44.
    const std::int32_t highest = runtime->aw_legacy ? 44 : 50;
    const std::int32_t code = cached.gainRaw == static_cast<std::int32_t>(kAwAutomaticGain)
                                  ? 8
                                  : std::clamp(cached.gainRaw + (up ? 1 : -1), 8, highest);
    // The manual code is kept in aw_gain_code so that turning automatic gain off later sends it
    // again.
    runtime->aw_gain_code = static_cast<std::uint32_t>(code);
    co_return co_await send_aw_gain(runtime, std::move(aw), static_cast<std::uint32_t>(code));
  }
  // Off AW, a positive gainRaw is read as hundreds of ISO (8 gives 800); otherwise the cached ISO
  // is used. The base then moves one third of a stop up or down.
  const std::int32_t base = cached.gainRaw > 0 ? cached.gainRaw * 100 : cached.iso;
  co_await apply_iso(
      runtime, transport::step_iso_third_stop(base, up ? transport::IsoDirection::Up : transport::IsoDirection::Down));
  co_await publish_channel_state(runtime);
}

boost::asio::awaitable<void> set_gain_auto(std::shared_ptr<ChannelRuntime> runtime, bool automatic) {
  if (auto aw = co_await current_link(runtime))
    co_return co_await send_aw_gain(runtime, std::move(aw),
                                    automatic ? kAwAutomaticGain : runtime->aw_gain_code.load());
  co_await publish_channel_state(runtime);
}

}  // namespace

boost::asio::awaitable<void> execute_exposure_action(std::shared_ptr<ChannelRuntime> runtime, Action action) {
  // The protocol kind is read once; only the handlers that branch on it receive it.
  const ProtocolKind kind = (co_await read_channel_config(runtime)).protocolKind;
  switch (action.type) {
    case ActionType::SetExposureAuto:
      co_return co_await set_exposure_auto(runtime, action_flag(action));
    case ActionType::SetBacklight:
      co_return co_await set_backlight(runtime, kind, action_flag(action));
    case ActionType::SetFlicker:
      co_return co_await set_flicker(runtime, kind, action_number(action));
    case ActionType::SetExposureCompensation:
      co_return co_await set_exposure_compensation(runtime, kind, action_number(action));
    case ActionType::SetShutter:
      co_return co_await set_shutter(runtime, action_number(action));
    case ActionType::NudgeShutter:
      co_return co_await nudge_shutter(runtime, action_flag(action));
    case ActionType::SetExposureTime:
      co_return co_await set_exposure_time(runtime, action_number(action));
    case ActionType::SetIris:
      co_return co_await set_iris(runtime, kind, action_number(action));
    case ActionType::SetIso:
      // ISO has no per-protocol wrapper: apply_iso handles every protocol, and the state is
      // published afterwards.
      co_await apply_iso(runtime, action_number(action));
      co_return co_await publish_channel_state(runtime);
    case ActionType::NudgeIso:
      co_return co_await nudge_iso(runtime, action_flag(action));
    case ActionType::SetGainAuto:
      co_return co_await set_gain_auto(runtime, action_flag(action));
    // Action types that do not belong to the exposure group are ignored without publishing.
    default:
      co_return;
  }
}

}  // namespace tavrin::channel

// VISCA exposure actions: automatic exposure, backlight, flicker,
// compensation, shutter, exposure time, iris, ISO and gain.
#include "channel/sequences/exposure_sequences.hpp"
#include "channel/sequences/shutter_step.hpp"
#include "channel/visca/visca_plans.hpp"
#include "transport/visca/visca_commands.hpp"

#include <algorithm>

namespace tavrin::channel {
namespace {

using desk::ProtocolKind;

// Inclusive bounds the iris value is clamped to before it is stored or sent.
struct IrisRange {
  std::int32_t lowest;
  std::int32_t highest;
};

// The default range covers every kind not named, which includes the VISCA family.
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

ChannelStep set_backlight(const PlanInput& input, bool on) {
  // Outside the VISCA family only the backlight flag is stored; nothing is sent.
  if (!is_visca_family(input.kind)) {
    ChannelStep step = nothing_step();
    step.store = store_field(&ChannelState::backlight, on);
    return step;
  }
  return visca_command(transport::build_visca_backlight(on), ReadingKind::Backlight,
                       store_field(&ChannelState::backlight, on));
}

ChannelStep set_flicker(const PlanInput& input, std::int32_t value) {
  if (!is_visca_family(input.kind)) return nothing_step();
  // Values outside 0..2 store nothing, so the publication shows the cached flicker again.
  if (value < 0 || value > 2) return publish_step();
  auto store = store_field(&ChannelState::flicker, value);
  // Kato Vision has its own flicker packet and reading kind.
  if (input.kind == ProtocolKind::KatoVision)
    return visca_command(transport::build_visca_flicker_kato(value), ReadingKind::FlickerKato, std::move(store));
  return visca_command(transport::build_visca_flicker(value), ReadingKind::Flicker, std::move(store));
}

ChannelStep set_exposure_compensation(const PlanInput& input, std::int32_t value) {
  if (!is_visca_family(input.kind)) return nothing_step();
  // Examples: 25 becomes 18 and -3 becomes 0; the clamped value is both sent and stored.
  const std::int32_t clamped = std::clamp(value, 0, 18);
  return visca_command(transport::build_visca_exposure_compensation(clamped), ReadingKind::ExposureCompensation,
                       store_field(&ChannelState::exposureCompensation, clamped));
}

ChannelStep set_iris(const PlanInput& input, std::int32_t value) {
  // The Tail kinds drop iris actions entirely, with nothing stored.
  if (input.kind == ProtocolKind::ObsbotTail2 || input.kind == ProtocolKind::ObsbotTailAir) return nothing_step();
  const IrisRange range = iris_range(input.kind);
  const std::int32_t clamped = std::clamp(value, range.lowest, range.highest);
  auto store = store_field(&ChannelState::iris, clamped);
  // Every kind but generic VISCA and Kato Vision only stores the clamped value; for an AW channel
  // 1000 is stored as 1365.
  if (input.kind != ProtocolKind::GenericVisca && input.kind != ProtocolKind::KatoVision)
    return stored_step(std::move(store));
  return visca_command(transport::build_visca_iris(clamped), ReadingKind::Iris, std::move(store));
}

}  // namespace

ChannelStep plan_visca_exposure(const Action& action, const PlanInput& input) {
  const bool on = action_flag(action);
  const std::int32_t number = action_number(action);
  switch (action.type) {
    case ActionType::SetExposureAuto:
      // The builder is given the negation of the auto flag, while the state stores the flag
      // itself.
      return visca_command(transport::build_visca_exposure_mode(!on), ReadingKind::ExposureMode,
                           store_field(&ChannelState::exposureAuto, on));
    case ActionType::SetBacklight:
      return set_backlight(input, on);
    case ActionType::SetFlicker:
      return set_flicker(input, number);
    case ActionType::SetExposureCompensation:
      return set_exposure_compensation(input, number);
    case ActionType::SetShutter:
      return shutter_step(number);
    // Example: a cached code of 10 nudged with the flag set asks for 9.
    case ActionType::NudgeShutter:
      // A faster shutter has the lower code.
      return shutter_step(input.state.shutterCode + (on ? -1 : 1));
    case ActionType::SetExposureTime:
      // Exposure time is only stored, clamped to 5..21, and no packet is sent.
      return stored_step(store_field(&ChannelState::exposureTime, std::clamp(number, 5, 21)));
    case ActionType::SetIris:
      return set_iris(input, number);
    case ActionType::SetIso:
      return iso_step(number);
    case ActionType::NudgeIso:
      // The ISO nudge works from the cached state, not from a fresh reading.
      return nudge_iso_step(input.state, on);
    default:
      // Exposure types without a case here, SetGainAuto among them, only publish.
      return publish_step();
  }
}

}  // namespace tavrin::channel

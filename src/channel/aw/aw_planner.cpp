/*
 * Turns one action into a ChannelStep for a channel driven by AW commands. A step may carry a
 * send, a store that updates the cached ChannelState, a remember hook that updates runtime fields,
 * and a timed follow-up. A send is either direct, or queued with the reading kind it changes.
 * plan_aw_action switches on the type and clamps numbers to fixed ranges before building commands.
 * Some values are only stored, and types with no case give an empty step. The input's legacy flag
 * changes gain, shutter, picture and saturation handling.
 */
#include "channel/aw/aw_planner.hpp"

#include "channel/aw/aw_steps.hpp"
#include "channel/planning/drive_directions.hpp"
#include "channel/planning/store_steps.hpp"
#include "channel/sequences/exposure_sequences.hpp"
#include "channel/sequences/focus_steps.hpp"
#include "transport/aw/aw_color_temperature.hpp"
#include "transport/aw/aw_commands.hpp"

#include <algorithm>
#include <string>

namespace tavrin::channel {
namespace {

using namespace transport;

// Drive values centre on 50, which stops, so a speed runs 1..49 on either side.
constexpr std::int32_t kFastestDrive = 49;
constexpr std::int32_t kStopDrive = 50;
// The gain code that means automatic gain; 8 is the lowest manual code the nudge uses.
constexpr std::uint32_t kAutomaticGain = 128;
constexpr std::uint32_t kLowestGain = 8;

// The drive speed: 0 to stop, else the speed within 1..49 in the direction's
// sign (the commands add 50).
std::int32_t drive_speed(std::int32_t direction, std::int32_t speed) {
  // Direction 1 with speed 80 gives 49. Direction -1 with speed 0 gives -1. Direction 0 gives 0
  // whatever the speed.
  return drive_sign(direction) * std::clamp(speed, 1, kFastestDrive);
}

// The command is sent straight away with no reading held; store may be empty.
ChannelStep direct(std::string command, std::function<void(ChannelState&)> store = {}) {
  ChannelStep step;
  step.store = std::move(store);
  step.send = aw_send(std::move(command));
  return step;
}

// The reading kind goes with the send, so poll answers for that reading are held off.
ChannelStep queued(std::string command, ReadingKind reading, std::function<void(ChannelState&)> store) {
  ChannelStep step;
  step.store = std::move(store);
  step.send = aw_send(std::move(command), reading);
  return step;
}

ChannelStep gain_step(std::uint32_t code) {
  ChannelStep step = queued(aw_gain_command(code), ReadingKind::Gain, store_aw_gain(code));
  // Keeps the last manual gain code on the runtime, so switching automatic gain off can send it
  // again.
  step.remember = [code](ChannelRuntime& runtime) { runtime.aw_gain_code = code; };
  return step;
}

ChannelStep nudge_iso(const PlanInput& input, bool up) {
  // Legacy cameras stop at 44. From automatic (128), a nudge either way goes to 8. Otherwise
  // gainRaw 20 nudged up gives 21, and 44 nudged up on a legacy camera stays 44.
  const std::int32_t highest = input.aw_legacy ? 44 : 50;
  const std::int32_t code = input.state.gainRaw == static_cast<std::int32_t>(kAutomaticGain)
                                ? static_cast<std::int32_t>(kLowestGain)
                                : std::clamp(input.state.gainRaw + (up ? 1 : -1), 8, highest);
  return gain_step(static_cast<std::uint32_t>(code));
}

ChannelStep set_gain_auto(const PlanInput& input, bool automatic) {
  // Switching off sends the manual code kept in the input, not a fresh one.
  ChannelStep step = gain_step(automatic ? kAutomaticGain : input.aw_gain_code);
  step.remember = nullptr;  // automatic gain keeps the manual code for later
  return step;
}

ChannelStep set_wb_mode(std::int32_t mode) {
  // Only these mode numbers are sent; any other gives an empty step and leaves the state
  // untouched.
  static constexpr std::int32_t kModes[] = {0, 1, 2, 4, 5, 9};
  if (std::ranges::find(kModes, mode) == std::end(kModes)) return nothing_step();
  ChannelStep step = queued(aw_white_balance_command(static_cast<std::uint32_t>(mode)), ReadingKind::WhiteBalanceMode,
                            store_field(&ChannelState::wbMode, mode));
  // Any mode sent clears the runtime's wb_manual flag.
  step.remember = [](ChannelRuntime& runtime) { runtime.wb_manual = false; };
  return step;
}

ChannelStep set_iso(std::int32_t iso) {
  // An AW camera takes no ISO: the channel only keeps it.
  const std::int32_t normalized = normalized_iso(iso);
  ChannelStep step = stored_step(store_field(&ChannelState::iso, normalized));
  // The normalised value is also kept on the runtime as requested_iso.
  step.remember = [normalized](ChannelRuntime& runtime) {
    runtime.requested_iso = static_cast<std::uint32_t>(normalized);
  };
  return step;
}

ChannelStep nudge_shutter(const PlanInput& input, bool up) {
  // Newer cameras take a plain up or down command; legacy cameras use the step built from the
  // input.
  if (!input.aw_legacy) return direct(std::string(up ? kAwShutterUp : kAwShutterDown));
  return aw_legacy_shutter_step(input, up);
}

ChannelStep nudge_color_temperature(const PlanInput& input, bool up) {
  // Moves one entry along the colour temperature table from the entry nearest the current state.
  // Index 0 nudged down stays 0, and the last index nudged up stays last.
  const std::uint32_t index = nearest_aw_color_temperature_index(input.state.colorTemperature);
  const std::uint32_t next =
      up ? std::min(index, kAwColorTemperatureLastIndex - 1) + 1 : (index == 0 ? 0 : index - 1);
  return aw_color_temperature_step(input, next);
}

ChannelStep step_focus(const PlanInput& input, bool far) {
  ChannelStep step = direct(std::string(far ? kAwFocusFar : kAwFocusNear));
  // A focus stop is sent after the aw_focus_stop delay, so one step moves focus briefly and then
  // halts it.
  step.follow_up = FollowUp{input.timing.send.aw_focus_stop, aw_send(std::string(kAwFocusStop))};
  return step;
}

ChannelStep drive_pan_tilt(const DrivePanTilt& drive) {
  const auto [pan, tilt] = aw_pan_tilt_speeds(drive.direction, drive.pan, drive.tilt);
  // The drive values stop at 50; the commands take the speed around it.
  ChannelStep step;
  // Pan and tilt go as one pair of commands. For example, a pan value of 30 sends 30 - 50 = -20.
  step.send = AwCommands{{aw_pan_drive_command(pan - kStopDrive), aw_tilt_drive_command(tilt - kStopDrive)}, {}};
  return step;
}

ChannelStep plan_picture(const Action& action, const PlanInput& input) {
  const std::int32_t value = action_number(action);
  if (action.type == ActionType::SetBrightness) {
    // Brightness is sent as pedestal clamped to -150..150, with the legacy flag choosing the
    // command form.
    const std::int32_t clamped = std::clamp(value, -150, 150);
    return queued(aw_pedestal_command(clamped, input.aw_legacy), ReadingKind::Brightness,
                  store_field(&ChannelState::brightness, clamped));
  }
  // Only older cameras take a saturation.
  if (!input.aw_legacy) return nothing_step();
  const std::int32_t clamped = std::clamp(value, -99, 40);
  // Saturation is sent offset by 128, so -99 sends 29 and 40 sends 168.
  return queued(aw_saturation_command(static_cast<std::uint32_t>(clamped + 128)), ReadingKind::Saturation,
                store_field(&ChannelState::saturation, clamped));
}

}  // namespace

ChannelStep plan_aw_action(const Action& action, const PlanInput& input) {
  // Both are read for every action; each case uses only the one that fits its kind.
  const bool on = action_flag(action);
  const std::int32_t number = action_number(action);
  switch (action.type) {
    case ActionType::SetExposureAuto:
      return direct(aw_exposure_auto_command(on), store_field(&ChannelState::exposureAuto, on));
    case ActionType::SetBacklight:
      return direct(aw_backlight_command(on), store_field(&ChannelState::backlight, on));
    case ActionType::NudgeShutter:
      return nudge_shutter(input, on);
    case ActionType::SetExposureTime:
      // Exposure time, focus position, zoom, track mode and track speed are only stored, with no
      // command sent.
      return stored_step(store_field(&ChannelState::exposureTime, std::clamp(number, 5, 21)));
    case ActionType::SetIris: {
      // The iris is clamped to 1365..4095, and the clamped value is both sent and stored.
      const std::int32_t iris = std::clamp(number, 1365, 4095);
      return queued(aw_iris_command(iris), ReadingKind::Iris, store_field(&ChannelState::iris, iris));
    }
    case ActionType::SetIso:
      return set_iso(number);
    case ActionType::NudgeIso:
      return nudge_iso(input, on);
    case ActionType::SetGainAuto:
      return set_gain_auto(input, on);
    case ActionType::SetWbMode:
      return set_wb_mode(number);
    case ActionType::OnePushWb:
      return direct(std::string(kAwOnePushWhiteBalance));
    case ActionType::SetRedGain:
    case ActionType::SetBlueGain:
      // The second argument tells red from blue.
      return rb_gain_step(true, action.type == ActionType::SetRedGain, number);
    case ActionType::SetColorTemperature:
      return aw_color_temperature_step(input, nearest_aw_color_temperature_index(number));
    case ActionType::NudgeColorTemperature:
      return nudge_color_temperature(input, on);
    case ActionType::SetFocusAuto:
      return focus_auto_step(on);
    case ActionType::SetFocusPosition:
      return stored_step(store_field(&ChannelState::focusPosition, std::clamp(number, 0, 100)));
    case ActionType::StepFocus:
      return step_focus(input, on);
    case ActionType::OnePushAf:
      return direct(std::string(kAwOnePushFocus));
    case ActionType::SetBrightness:
    case ActionType::SetSaturation:
      return plan_picture(action, input);
    case ActionType::SetZoom:
      // The zoom ratio is clamped to 1.0..12.0 before it is stored.
      return stored_step(store_field(&ChannelState::zoomRatio, std::clamp(action_ratio(action), 1.0, 12.0)));
    case ActionType::ZoomDrive: {
      const auto drive = action_record<ZoomDrive>(action);
      return direct(aw_zoom_drive_command(drive_speed(drive.direction, drive.speed)));
    }
    case ActionType::FocusDrive: {
      const auto drive = action_record<FocusDrive>(action);
      return direct(aw_focus_drive_command(drive_speed(drive.direction, drive.speed)));
    }
    case ActionType::DrivePanTilt:
      return drive_pan_tilt(action_record<DrivePanTilt>(action));
    case ActionType::Home:
      return direct(std::string(kAwHome));
    case ActionType::RecallPreset:
      // The recall is sent and the state is marked with the recalled preset.
      return direct(aw_recall_preset_command(number), store_preset_recalled(number));
    case ActionType::StorePreset:
      return direct(aw_store_preset_command(number));
    case ActionType::ClearPreset:
      // AW cameras keep their presets: only the desk forgets it.
      return stored_step(store_preset_cleared(number));
    case ActionType::SetAiTracking:
      return direct(aw_ai_tracking_command(on), store_field(&ChannelState::aiTracking, on));
    case ActionType::SetTrackMode:
      return stored_step(store_field(&ChannelState::trackMode, number));
    case ActionType::SetTrackSpeed:
      return stored_step(store_field(&ChannelState::trackSpeed, number));
    case ActionType::SetInteracting:
      return interaction_step(on);
    case ActionType::SetWbChannel:
      // Sends no command, and gives the step from publish_step.
      return publish_step();
    // This case covers SetFlicker, SetExposureCompensation, SetShutter, SetContrast, SetSharpness,
    // SetHue, SetImageStyle, ConfirmPtzSpeed, SetRecording, SetOrientation, SetAutoZoom and
    // SetOnlyMe.
    default:
      return nothing_step();
  }
}

}  // namespace tavrin::channel

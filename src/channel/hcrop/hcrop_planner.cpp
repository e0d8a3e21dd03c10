/*
 * Turns one camcorder action into a ChannelStep without awaiting anything. The camera's ranges
 * come from PlanInput's hcrop_ranges, and the recording flag comes from its state snapshot.
 * Helpers build the usual shapes: a bare control, a control with stored fields, and a held setting
 * that also holds its reading for timing.hcrop.hold. A focus step carries a follow-up that sends
 * focus speed 0 after timing.hcrop.focus_step. Actions with nothing to send return publish_step().
 */
#include "channel/hcrop/hcrop_planner.hpp"

#include "channel/sequences/wb_manual_step.hpp"
#include "transport/hcrop/hcrop_commands.hpp"

#include <algorithm>
#include <string>
#include <string_view>

namespace tavrin::channel {
namespace {

using namespace transport;

// 0 to stop, else the speed limited to 1..`fastest` in the direction's sign.
std::int32_t drive_speed(std::int32_t direction, std::int32_t speed, std::int32_t fastest) {
  // Example: direction 1, speed 0 and fastest 6 give 1; direction -5 and speed 20 with fastest 8
  // give -8.
  if (direction == 0) return 0;
  return std::clamp(speed, 1, fastest) * (direction < 0 ? -1 : 1);
}

// Only the exact texts "A" and "B" pass through; anything else selects "Preset".
std::string wb_channel_word(const Action& action) {
  const std::string* text = std::get_if<std::string>(&action.value);
  if (text && (*text == "A" || *text == "B")) return *text;
  return "Preset";
}

// The action's number limited to `lowest`..`highest`, then to the range the
// camera reported for the setting.
std::int32_t limited(const PlanInput& input, std::string_view setting, const Action& action, std::int32_t lowest,
                     std::int32_t highest) {
  // Example: -45 for a red gain is limited to -30 here, then to the camera's range if it reported
  // one.
  const std::int32_t value = std::clamp(action_number(action), lowest, highest);
  const auto range = input.hcrop_ranges.find(setting);
  // When the camera reported no range for the setting, only the local bounds apply.
  if (range == input.hcrop_ranges.end()) return value;
  return std::clamp(value, range->second.minimum, range->second.maximum);
}

// A setting the camera reports late: stored, held against poll answers, and sent.
ChannelStep held_setting(const PlanInput& input, std::int32_t value, std::function<void(ChannelState&)> store,
                         ReadingKind reading, std::string_view word) {
  ChannelStep step;
  step.store = std::move(store);
  step.hold = reading;
  step.hold_for = input.timing.hcrop.hold;
  // The control carries the same value that `store` writes.
  step.send = HcropControl{hcrop_set(word, value)};
  return step;
}

ChannelStep control(std::string command) {
  ChannelStep step;
  step.send = HcropControl{std::move(command)};
  return step;
}

ChannelStep stored_control(std::function<void(ChannelState&)> store, std::string command) {
  ChannelStep step = control(std::move(command));
  step.store = std::move(store);
  return step;
}

}  // namespace

ChannelStep plan_hcrop_action(const Action& action, const PlanInput& input) {
  // Computed once for every case; false when the value is not a flag.
  const bool on = action_flag(action);
  switch (action.type) {
    case ActionType::SetExposureAuto:
      return stored_control(store_field(&ChannelState::exposureAuto, on), hcrop_switch(kHcropIrisAuto, on));
    case ActionType::NudgeShutter:
      return control(hcrop_step(kHcropShutterStep, on));
    case ActionType::SetIris: {
      const std::int32_t iris = limited(input, kHcropIris, action, 1695, 8000);
      return stored_control(store_field(&ChannelState::iris, iris), hcrop_set(kHcropIris, iris));
    }
    case ActionType::NudgeIso:
      return control(hcrop_step(kHcropGainStep, on));
    case ActionType::SetWbMode: {
      const std::int32_t mode = action_number(action);
      ChannelStep step;
      step.store = store_field(&ChannelState::wbMode, mode);
      // Runs on the runtime, not the state. The flag is true only for kManualRbWbMode and is set
      // even when the mode has no word.
      step.remember = [manual = mode == kManualRbWbMode](ChannelRuntime& runtime) { runtime.wb_manual = manual; };
      // A mode without a word stores wbMode and sends nothing.
      if (const auto word = hcrop_wb_mode_word(mode)) step.send = HcropControl{hcrop_set(kHcropWbSelect, *word)};
      return step;
    }
    case ActionType::SetWbChannel:
      return control(hcrop_set(kHcropWbSelect, wb_channel_word(action)));
    case ActionType::OnePushWb:
      return control(hcrop_ask(kHcropOnePushWb));
    case ActionType::SetRedGain: {
      const std::int32_t gain = limited(input, kHcropRedGain, action, -30, 30);
      return held_setting(input, gain, [gain](ChannelState& state) { state.rbRed = state.redGain = gain; },
                          ReadingKind::RedGain, kHcropRedGain);
    }
    case ActionType::SetBlueGain: {
      const std::int32_t gain = limited(input, kHcropBlueGain, action, -30, 30);
      return held_setting(input, gain, [gain](ChannelState& state) { state.rbBlue = state.blueGain = gain; },
                          ReadingKind::BlueGain, kHcropBlueGain);
    }
    case ActionType::SetFocusAuto: {
      ChannelStep step = stored_control(store_field(&ChannelState::focusAuto, on), hcrop_switch(kHcropFocusAuto, on));
      // FocusMode is held here but not for OnePushAf, which stores the same field.
      step.hold = ReadingKind::FocusMode;
      step.hold_for = input.timing.hcrop.hold;
      return step;
    }
    case ActionType::StepFocus: {
      ChannelStep step = control(hcrop_set(kHcropFocusSpeed, on ? 2 : -2));
      // The follow-up stops the focus motor once the short step at speed ±2 has run.
      step.follow_up = FollowUp{input.timing.hcrop.focus_step, HcropControl{hcrop_set(kHcropFocusSpeed, 0)}};
      return step;
    }
    case ActionType::OnePushAf:
      return stored_control(store_field(&ChannelState::focusAuto, true), hcrop_switch(kHcropFocusAuto, true));
    case ActionType::SetBrightness: {
      const std::int32_t pedestal = limited(input, kHcropPedestal, action, -70, 70);
      return held_setting(input, pedestal, store_field(&ChannelState::brightness, pedestal), ReadingKind::Brightness,
                          kHcropPedestal);
    }
    case ActionType::ZoomDrive: {
      const auto drive = action_record<ZoomDrive>(action);
      // Zoom speeds are limited to 8 and focus speeds to 6, both in the direction's sign.
      return control(hcrop_set(kHcropZoomSpeed, drive_speed(drive.direction, drive.speed, 8)));
    }
    case ActionType::FocusDrive: {
      const auto drive = action_record<FocusDrive>(action);
      return control(hcrop_set(kHcropFocusSpeed, drive_speed(drive.direction, drive.speed, 6)));
    }
    case ActionType::SetRecording:
      // The control toggles, so when the requested state already matches the snapshot the step
      // only publishes.
      if (on == input.state.isRecording) return publish_step();
      return control(hcrop_toggle(kHcropRecording));
    case ActionType::SetInteracting: {
      ChannelStep step;
      // Only interaction changes; nothing is stored or sent.
      step.interacting = on;
      return step;
    }
    default:
      // Unhandled action types still publish the state.
      return publish_step();
  }
}

}  // namespace tavrin::channel

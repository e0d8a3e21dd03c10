/*
 * Decides whether a protocol kind supports an action type by planning that type's sample action
 * against a default plan input. The planned step is never carried out. Only reaches_camera() is
 * checked, which is true when it sends anything or runs a sequence.
 */
#include "channel/planning/capability_matrix.hpp"

#include "channel/planning/protocol_planners.hpp"
#include "channel/sequences/wb_manual_step.hpp"

#include <string>

namespace tavrin::channel {

const std::array<Action, kActionTypeCount>& capability_samples() {
  using enum ActionType;
  // The samples are indexed by the enum's value, so each entry must sit at its type's position. A
  // new type needs its sample added at the same place.
  static const std::array<Action, kActionTypeCount> samples = {
      Action{SetExposureAuto, false},
      Action{SetBacklight, true},
      Action{SetFlicker, 1},
      Action{SetExposureCompensation, 9},
      Action{SetShutter, 20},
      Action{NudgeShutter, true},
      Action{SetExposureTime, 10},
      Action{SetIris, 5},
      Action{SetIso, 800},
      Action{NudgeIso, true},
      Action{SetGainAuto, true},
      Action{SetWbMode, 0},
      Action{SetWbChannel, std::string("A")},
      Action{OnePushWb, {}},
      Action{SetRedGain, 20},
      Action{SetBlueGain, 20},
      Action{SetColorTemperature, 5600},
      Action{NudgeColorTemperature, true},
      Action{SetFocusAuto, false},
      Action{SetFocusPosition, 100},
      Action{StepFocus, true},
      Action{OnePushAf, {}},
      Action{SetBrightness, 50},
      Action{SetContrast, 50},
      Action{SetSaturation, 50},
      Action{SetSharpness, 50},
      Action{SetHue, 50},
      Action{SetImageStyle, 1},
      Action{SetZoom, 4.5},
      Action{ZoomDrive, channel::ZoomDrive{1, 3}},
      Action{FocusDrive, channel::FocusDrive{1, 3}},
      Action{DrivePanTilt, channel::DrivePanTilt{"up", 10, 10}},
      Action{ConfirmPtzSpeed, {}},
      Action{Home, {}},
      Action{RecallPreset, 1},
      Action{StorePreset, 1},
      Action{ClearPreset, 1},
      Action{SetRecording, true},
      Action{SetOrientation, 1},
      Action{SetAiTracking, true},
      Action{SetTrackMode, 1},
      Action{SetTrackSpeed, 2},
      Action{SetAutoZoom, 1},
      Action{SetOnlyMe, true},
      Action{SetInteracting, true},
  };
  return samples;
}

void prepare_capability_state(ChannelState& state) {
  state.focusAuto = false;
  // With manual focus, focus steps are not cut short to a publish. With the manual R/B mode, the
  // red and blue gain actions are planned against manual white balance.
  state.wbMode = kManualRbWbMode;
}

bool protocol_supports(desk::ProtocolKind kind, ActionType type) {
  // Apart from the kind and these two fields, the input keeps its default values.
  PlanInput input;
  input.kind = kind;
  prepare_capability_state(input.state);
  const Action& sample = capability_samples()[static_cast<std::size_t>(type)];
  return planner_of_kind(kind)(sample, input).reaches_camera();
}

}  // namespace tavrin::channel

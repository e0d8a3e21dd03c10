/*
 * Routes each VISCA action to one of six group planners by its type, and supplies the family test
 * and command-step helper those planners share. group_of returns a function pointer that
 * plan_visca_action calls at once with the same action and input. Any type not listed, such as
 * recording, tracking or the drag actions, falls to the feature planner.
 */
#include "channel/visca/visca_planner.hpp"

#include "channel/visca/visca_plans.hpp"

namespace tavrin::channel {
namespace {

using GroupPlanner = ChannelStep (*)(const Action&, const PlanInput&);

GroupPlanner group_of(ActionType type) {
  using enum ActionType;
  switch (type) {
    case SetExposureAuto:
    case SetBacklight:
    case SetFlicker:
    case SetExposureCompensation:
    case SetShutter:
    case NudgeShutter:
    case SetExposureTime:
    case SetIris:
    case SetIso:
    case NudgeIso:
    // plan_visca_exposure has no case for SetGainAuto, so it reaches that planner's default and
    // only publishes.
    case SetGainAuto:
      return plan_visca_exposure;
    case SetWbMode:
    // SetWbChannel likewise reaches the colour planner's default and only publishes.
    case SetWbChannel:
    case OnePushWb:
    case SetRedGain:
    case SetBlueGain:
    case SetColorTemperature:
    case NudgeColorTemperature:
      return plan_visca_colour;
    case SetFocusAuto:
    case SetFocusPosition:
    case StepFocus:
    case OnePushAf:
      return plan_visca_focus;
    case SetBrightness:
    case SetContrast:
    case SetSaturation:
    case SetSharpness:
    case SetHue:
    case SetImageStyle:
      return plan_visca_picture;
    case SetZoom:
    case ZoomDrive:
    case FocusDrive:
    case DrivePanTilt:
    case ConfirmPtzSpeed:
    case Home:
    case RecallPreset:
    case StorePreset:
    case ClearPreset:
      return plan_visca_movement;
    // Unknown types end in the feature planner's default, nothing_step.
    default:
      return plan_visca_feature;
  }
}

}  // namespace

ChannelStep plan_visca_action(const Action& action, const PlanInput& input) {
  return group_of(action.type)(action, input);
}

bool is_visca_family(desk::ProtocolKind kind) {
  using enum desk::ProtocolKind;
  // PanasonicAW, Onvif, PanasonicHcRop and every other kind give false.
  switch (kind) {
    case ObsbotTail2:
    case GenericVisca:
    case KatoVision:
    case ObsbotTailAir:
      return true;
    default:
      return false;
  }
}

ChannelStep visca_command(core::Result<transport::ViscaPacket> packet, std::optional<ReadingKind> reading,
                          std::function<void(ChannelState&)> store) {
  ChannelStep step;
  // The store is put on the step before the send is set up; set_visca_send then takes the packet,
  // or its builder's failure, with the reading kind.
  step.store = std::move(store);
  set_visca_send(step, std::move(packet), reading);
  return step;
}

}  // namespace tavrin::channel

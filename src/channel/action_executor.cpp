/*
 * Routes each action to the coroutine for its camera group. When the channel has a current
 * camcorder session, every action goes to that session's handler instead. Otherwise a switch maps
 * the type to one of seven group coroutines, each taking the runtime and the action by value.
 */
#include "channel/action_executor.hpp"

#include "channel/executor_groups.hpp"
#include "channel/hcrop/hcrop_actions.hpp"
#include "channel/store_steps.hpp"

namespace tavrin::channel {
namespace {

using ActionGroup = boost::asio::awaitable<void> (*)(std::shared_ptr<ChannelRuntime>, Action);

// The feature types break out of the switch and reach the return after it. That return also serves
// any value outside the listed enumerators.
ActionGroup group_of(ActionType type) {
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
    case SetGainAuto:
      return execute_exposure_action;
    case SetWbMode:
    case SetWbChannel:
    case OnePushWb:
    case SetRedGain:
    case SetBlueGain:
    case SetColorTemperature:
    case NudgeColorTemperature:
      return execute_colour_action;
    case SetFocusAuto:
    case SetFocusPosition:
    case StepFocus:
    case OnePushAf:
      return execute_focus_action;
    case SetBrightness:
    case SetContrast:
    case SetSaturation:
    case SetSharpness:
    case SetHue:
    case SetImageStyle:
      return execute_picture_action;
    case SetZoom:
    case ZoomDrive:
    case FocusDrive:
    case DrivePanTilt:
    case ConfirmPtzSpeed:
    case Home:
      return execute_movement_action;
    case RecallPreset:
    case StorePreset:
    case ClearPreset:
      return execute_preset_action;
    case SetRecording:
    case SetOrientation:
    case SetAiTracking:
    case SetTrackMode:
    case SetTrackSpeed:
    case SetAutoZoom:
    case SetOnlyMe:
    case SetInteracting:
      break;
  }
  return execute_feature_action;
}

}  // namespace

// The session check is awaited before every action, so it is redone each time. The runtime is
// moved only in the last step, because the check and the camcorder branch still use it.
boost::asio::awaitable<void> execute_action(std::shared_ptr<ChannelRuntime> runtime, Action action) {
  // A camcorder takes every action.
  if (auto hcrop = co_await current_hcrop_session(runtime)) {
    co_await execute_hcrop_action(runtime, std::move(hcrop), std::move(action));
    co_return;
  }
  // A plain function pointer, chosen with no state, so the group call is the only await after the
  // check.
  const ActionGroup group = group_of(action.type);
  co_await group(std::move(runtime), std::move(action));
}

}  // namespace tavrin::channel

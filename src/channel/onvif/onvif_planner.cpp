/*
 * Turns each desk action into a ChannelStep for a channel with a live ONVIF session.
 * plan_onvif_action switches on the action type and hands it to a helper. Each helper clamps the
 * value to its range, wraps ONVIF calls with onvif_request into one OnvifRequests send, and adds a
 * store that writes the clamped value into ChannelState before anything is sent. Actions the
 * camera has no request for become stored_step (cache only) or publish_step, and unlisted types
 * become nothing_step.
 */
#include "channel/onvif/onvif_planner.hpp"

#include "channel/onvif/onvif_values.hpp"
#include "channel/planning/drive_directions.hpp"
#include "channel/planning/store_steps.hpp"
#include "channel/sequences/exposure_sequences.hpp"
#include "channel/sequences/shutter_step.hpp"
#include "channel/sequences/wb_manual_step.hpp"
#include "transport/onvif/onvif_imaging.hpp"
#include "transport/onvif/onvif_ptz.hpp"
#include "transport/onvif/onvif_soap.hpp"

#include <algorithm>
#include <string>

namespace tavrin::channel {
namespace {

using transport::OnvifSession;

// The top zoom drive speed, which maps to velocity 1.0; lower speeds scale linearly, so speed 3
// gives 3/7, about 0.43.
constexpr int kFastestZoomDrive = 7;

// The requests go out in order as one job. The store defaults to empty, for requests such as home,
// a stop or storing a preset that change no cached value.
ChannelStep requests(std::vector<OnvifRequest> list, std::function<void(ChannelState&)> store = {}) {
  ChannelStep step;
  step.store = std::move(store);
  step.send = OnvifRequests{std::move(list)};
  return step;
}

// A continuous move at the velocities, or a stop when they are all 0.
ChannelStep move(double pan, double tilt, double zoom) {
  // The exact comparison holds because callers pass products of clamped integers. A zoom drive at
  // speed 0, or a pan/tilt whose direction components are both 0, becomes a stop instead of a
  // zero-velocity move.
  if (pan == 0.0 && tilt == 0.0 && zoom == 0.0) return requests({onvif_request(transport::onvif_stop)});
  return requests({onvif_request(transport::onvif_continuous_move, pan, tilt, zoom)});
}

// The mode request is sent first. For manual, the gain comes from the cached ISO: ISO 800 is 3 of
// 6 stops above 100, so 0.5 × 15 = 7.5, which rounds to gain 8.
ChannelStep set_exposure_auto(const PlanInput& input, bool automatic) {
  std::vector<OnvifRequest> list{onvif_request(transport::onvif_set_exposure_mode, automatic)};
  // A manual switch sets the gain that goes with the cached ISO.
  if (!automatic)
    list.push_back(onvif_request(transport::onvif_set_imaging_settings,
                                 transport::onvif_gain_fragment(onvif_gain_for_iso(input.state.iso))));
  // The cached exposureAuto takes the requested mode whether or not the requests succeed.
  return requests(std::move(list), store_field(&ChannelState::exposureAuto, automatic));
}

// The camera takes no shutter code: the channel keeps the target.
ChannelStep set_shutter(const PlanInput& input, std::int32_t code) {
  // Nothing is sent here, so the step stores the code and does not reach the camera.
  const std::int32_t target = shutter_target_for(input.kind, code);
  ChannelStep step = stored_step(store_field(&ChannelState::shutterCode, target));
  // The target also goes into the runtime's own shutter_target, outside the published state, as an
  // unsigned value.
  step.remember = [target](ChannelRuntime& runtime) { runtime.shutter_target = static_cast<std::uint32_t>(target); };
  return step;
}

ChannelStep set_wb_mode(std::int32_t mode) {
  if (mode == kManualRbWbMode) return manual_wb_step();
  // Modes outside 0..6, other than the manual R/B mode, store nothing and send nothing.
  if (mode < 0 || mode > 6) return publish_step();
  // Only the automatic mode has a request of its own.
  ChannelStep step = mode == 0 ? requests({onvif_request(transport::onvif_set_wb_mode, true)}) : nothing_step();
  step.store = store_field(&ChannelState::wbMode, mode);
  // Any mode from 0 to 6 clears the runtime's wb_manual, which the poll also sets from the
  // camera's white balance mode.
  step.remember = [](ChannelRuntime& runtime) { runtime.wb_manual = false; };
  return step;
}

// Under auto focus the step only publishes. Otherwise the cached position moves by one within
// 0..100: 37 near gives 36, and 100 far stays 100. The camera is not told either way.
ChannelStep step_focus(const PlanInput& input, bool far) {
  if (input.state.focusAuto) return publish_step();
  return stored_step(store_field(&ChannelState::focusPosition, std::clamp(input.state.focusPosition + (far ? 1 : -1), 0, 100)));
}

using PictureRequest = boost::asio::awaitable<core::Result<void>> (*)(const OnvifSession&, std::int32_t);

// A 0..100 picture value, stored as it is and sent on the camera's scale.
ChannelStep picture(std::int32_t ChannelState::*field, PictureRequest call, std::int32_t value) {
  // The 0..100 value is stored as it is but sent on the camera's 0..15 scale: 50 gives 7.5, which
  // rounds away from zero to 8.
  const std::int32_t clamped = std::clamp(value, 0, 100);
  return requests({onvif_request(call, onvif_scale_15(clamped))}, store_field(field, clamped));
}

ChannelStep zoom_drive(const ZoomDrive& drive) {
  // Speeds above 7 drive at full velocity, and the sign of the direction gives the zoom way.
  const int speed = std::clamp(drive.speed, 0, kFastestZoomDrive);
  return move(0.0, 0.0, drive_sign(drive.direction) * static_cast<double>(speed) / kFastestZoomDrive);
}

ChannelStep drive_pan_tilt(const DrivePanTilt& drive) {
  const auto [x, y] = direction_vector(drive.direction);
  // Pan is clamped to 1..24 and tilt to 1..23 before scaling, so a moving axis never goes below
  // 1/24 or 1/23. Pan 12 gives half of the x component.
  return move(x * std::clamp(drive.pan, 1, 24) / 24.0, y * std::clamp(drive.tilt, 1, 23) / 23.0, 0.0);
}

}  // namespace

ChannelStep plan_onvif_action(const Action& action, const PlanInput& input) {
  // Both are computed for every action, and each case uses only the one its type carries.
  const bool on = action_flag(action);
  const std::int32_t number = action_number(action);
  switch (action.type) {
    case ActionType::SetExposureAuto:
      return set_exposure_auto(input, on);
    case ActionType::SetBacklight:
      return requests({onvif_request(transport::onvif_set_backlight, on)}, store_field(&ChannelState::backlight, on));
    case ActionType::SetShutter:
      return set_shutter(input, number);
    // A nudge changes the cached code by one and goes through set_shutter's mapping like a direct
    // setting.
    case ActionType::NudgeShutter:
      // A faster shutter has the lower code.
      return set_shutter(input, input.state.shutterCode + (on ? -1 : 1));
    case ActionType::SetExposureTime: {
      // The same 5..21 range that apply_onvif_imaging clamps a manual reading to, so stored and
      // polled values agree.
      const std::int32_t time = std::clamp(number, 5, 21);
      return requests({onvif_request(transport::onvif_set_exposure_time, time)}, store_field(&ChannelState::exposureTime, time));
    }
    case ActionType::SetIris: {
      // The same 0..13 range the poll clamps manual iris readings to.
      const std::int32_t iris = std::clamp(number, 0, 13);
      return requests({onvif_request(transport::onvif_set_iris, iris)}, store_field(&ChannelState::iris, iris));
    }
    case ActionType::SetIso:
      return iso_step(number);
    case ActionType::NudgeIso:
      return nudge_iso_step(input.state, on);
    case ActionType::SetWbMode:
      return set_wb_mode(number);
    case ActionType::SetRedGain:
    case ActionType::SetBlueGain:
      // Red and blue share one builder. The bool picks the channel, and the plan input's wb_manual
      // is passed along with it.
      return rb_gain_step(input.wb_manual, action.type == ActionType::SetRedGain, number);
    case ActionType::SetFocusAuto:
      // Focus mode and position are only cached. No ONVIF focus request is sent for them.
      return stored_step(store_field(&ChannelState::focusAuto, on));
    case ActionType::SetFocusPosition:
      return stored_step(store_field(&ChannelState::focusPosition, std::clamp(number, 0, 100)));
    case ActionType::StepFocus:
      return step_focus(input, on);
    case ActionType::SetBrightness:
      return picture(&ChannelState::brightness, transport::onvif_set_brightness, number);
    case ActionType::SetContrast:
      return picture(&ChannelState::contrast, transport::onvif_set_contrast, number);
    case ActionType::SetSaturation:
      return picture(&ChannelState::saturation, transport::onvif_set_saturation, number);
    case ActionType::SetSharpness:
      return picture(&ChannelState::sharpness, transport::onvif_set_sharpness, number);
    case ActionType::SetZoom: {
      const double ratio = std::clamp(action_ratio(action), 1.0, 12.0);
      // The ratio 1..12 is mapped to the 0..1 absolute zoom position: 4.5 gives 3.5/11, about
      // 0.318. apply_onvif_position reverses this as zoom × 11 + 1.
      return requests({onvif_request(transport::onvif_absolute_zoom, (ratio - 1.0) / 11.0)},
                      store_field(&ChannelState::zoomRatio, ratio));
    }
    case ActionType::ZoomDrive:
      return zoom_drive(action_record<ZoomDrive>(action));
    case ActionType::DrivePanTilt:
      return drive_pan_tilt(action_record<DrivePanTilt>(action));
    case ActionType::Home:
      return requests({onvif_request(transport::onvif_goto_home)});
    case ActionType::RecallPreset:
      return requests({onvif_request(transport::onvif_goto_preset, number)}, store_preset_recalled(number));
    case ActionType::StorePreset:
      // Storing a preset sends the request but changes no cached value.
      return requests({onvif_request(transport::onvif_set_preset, number)});
    case ActionType::ClearPreset:
      return requests({onvif_request(transport::onvif_remove_preset, number)}, store_preset_cleared(number));
    case ActionType::SetAiTracking:
      return stored_step(store_field(&ChannelState::aiTracking, on));
    case ActionType::SetTrackMode:
      return stored_step(store_field(&ChannelState::trackMode, number));
    case ActionType::SetTrackSpeed:
      return stored_step(store_field(&ChannelState::trackSpeed, number));
    case ActionType::SetGainAuto:
    case ActionType::SetWbChannel:
    case ActionType::OnePushWb:
    case ActionType::OnePushAf:
    case ActionType::FocusDrive:
      // These only publish. A publish_step sends nothing, so the capability matrix counts these
      // types as unsupported here.
      return publish_step();
    case ActionType::SetInteracting:
      return interaction_step(on);
    // Types without a case do nothing, not even publish.
    default:
      return nothing_step();
  }
}

}  // namespace tavrin::channel

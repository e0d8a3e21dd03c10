// VISCA movement and preset actions: zoom ratio, the zoom, focus and
// pan-tilt drives, speed confirmation, home, and recalling, storing and
// clearing presets. The drives and home are sent as they arrive: no reading
// is held for them and none supersedes another.
#include "channel/planning/drive_directions.hpp"
#include "channel/planning/store_steps.hpp"
#include "channel/readings/reading_query.hpp"
#include "channel/visca/visca_plans.hpp"
#include "transport/visca/visca_commands.hpp"

#include <algorithm>

namespace tavrin::channel {
namespace {

// Drive speeds are clamped to 0..7 before the packet is built.
constexpr int kFastestDrive = 7;

// A drive step has no reading kind and no store, so it leaves the cached state as it is.
ChannelStep drive(transport::ViscaPacket packet, ViscaCommand::Way way) {
  ChannelStep step;
  step.send = ViscaCommand{{std::move(packet)}, std::nullopt, way};
  return step;
}

ChannelStep zoom_drive(const ZoomDrive& zoom) {
  // Examples: a speed of 9 is sent as 7 and -2 as 0; a zero sign ignores the speed and stops.
  const int sign = drive_sign(zoom.direction);
  const int speed = std::clamp(zoom.speed, 0, kFastestDrive);
  // The zoom stop is sent as a Stop, while the focus stop below is sent as an ordinary Drive.
  if (sign == 0) return drive(transport::build_visca_zoom_stop(), ViscaCommand::Way::Stop);
  return drive(sign > 0 ? transport::build_visca_zoom_tele(speed) : transport::build_visca_zoom_wide(speed),
               ViscaCommand::Way::Drive);
}

ChannelStep focus_drive(const FocusDrive& focus) {
  const int sign = drive_sign(focus.direction);
  const int speed = std::clamp(focus.speed, 0, kFastestDrive);
  return drive(sign > 0   ? transport::build_visca_focus_far(speed)
               : sign < 0 ? transport::build_visca_focus_near(speed)
                          : transport::build_visca_focus_stop(),
               ViscaCommand::Way::Drive);
}

ChannelStep drive_pan_tilt(const DrivePanTilt& pan_tilt) {
  // The direction name is turned into the packet's index; pan and tilt speeds go through unclamped
  // here.
  auto packet =
      transport::build_visca_pan_tilt_drive(visca_direction_index(pan_tilt.direction), pan_tilt.pan, pan_tilt.tilt);
  // Only the operator's own stop must get through; any other name stops as
  // an ordinary drive.
  return drive(std::move(packet), pan_tilt.direction == "stop" ? ViscaCommand::Way::Stop : ViscaCommand::Way::Drive);
}

ChannelStep set_zoom(const PlanInput& input, double ratio) {
  // Example: 15.0 is sent and stored as 12.0, and 0.5 as 1.0.
  const double clamped = std::clamp(ratio, 1.0, 12.0);
  // A Tail Air gets the coarse ratio packet; every other kind gets the fine one.
  auto packet = input.kind == desk::ProtocolKind::ObsbotTailAir ? transport::build_visca_zoom_ratio(clamped)
                                                                : transport::build_visca_zoom_ratio_fine(clamped);
  // No reading kind is given, so no zoom reading is held after the command.
  return visca_command(std::move(packet), std::nullopt, store_field(&ChannelState::zoomRatio, clamped));
}

// Reads the pan-tilt and zoom positions back.
ChannelStep confirm_ptz_speed() {
  ChannelStep step;
  // Both queries are forced and run one after the other, pan-tilt first.
  step.sequence = [](std::shared_ptr<ChannelRuntime> runtime, const StepLinks&) -> boost::asio::awaitable<void> {
    co_await query_camera_reading(runtime, ReadingKind::PanTiltPosition, true);
    co_await query_camera_reading(runtime, ReadingKind::ZoomPosition, true);
  };
  return step;
}

}  // namespace

ChannelStep plan_visca_movement(const Action& action, const PlanInput& input) {
  // The number is used only by the three preset cases.
  const std::int32_t preset = action_number(action);
  switch (action.type) {
    case ActionType::SetZoom:
      return set_zoom(input, action_ratio(action));
    case ActionType::ZoomDrive:
      return zoom_drive(action_record<ZoomDrive>(action));
    case ActionType::FocusDrive:
      return focus_drive(action_record<FocusDrive>(action));
    case ActionType::DrivePanTilt:
      return drive_pan_tilt(action_record<DrivePanTilt>(action));
    case ActionType::ConfirmPtzSpeed:
      return confirm_ptz_speed();
    case ActionType::Home:
      return visca_command(transport::build_visca_home(), std::nullopt);
    case ActionType::RecallPreset:
      // Recall and clear record the preset in the state; storing a preset stores nothing.
      return visca_command(transport::build_visca_preset_recall(preset), std::nullopt, store_preset_recalled(preset));
    case ActionType::StorePreset:
      return visca_command(transport::build_visca_preset_store(preset), std::nullopt);
    case ActionType::ClearPreset:
      return visca_command(transport::build_visca_preset_clear(preset), std::nullopt, store_preset_cleared(preset));
    default:
      // Other movement types give nothing_step.
      return nothing_step();
  }
}

}  // namespace tavrin::channel

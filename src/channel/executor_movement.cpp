// Movement actions: zoom ratio, the zoom, focus and pan-tilt drives, speed
// confirmation and home. The drives and home are sent as they arrive: no
// reading is held for them and none supersedes another. Each drive publishes
// the state once, after its exchange.
#include "channel/drive_directions.hpp"
#include "channel/executor_groups.hpp"
#include "channel/executor_steps.hpp"
#include "channel/reading_query.hpp"
#include "channel/send_path.hpp"
#include "channel/state_publication.hpp"
#include "channel/store_steps.hpp"
#include "transport/aw/aw_commands.hpp"
#include "transport/onvif/onvif_ptz.hpp"
#include "transport/visca/visca_commands.hpp"

#include <algorithm>
#include <variant>

namespace tavrin::channel {
namespace {

using desk::ProtocolKind;

// The highest VISCA zoom and focus drive speed. Drive speeds are clamped to 0..7, and ONVIF zoom
// velocity is scaled against this value.
constexpr int kViscaFastestDrive = 7;
// The fastest AW drive offset on either side of the stop value.
constexpr std::int32_t kAwFastestDrive = 49;
// The AW value for a stopped pan or tilt drive. The speeds sent are offsets from it.
constexpr std::int32_t kAwStopDrive = 50;

// Returns -1, 0 or 1, so only the direction's sign matters, not its size.
int sign_of(std::int32_t direction) { return direction < 0 ? -1 : (direction > 0 ? 1 : 0); }

// The AW drive speed: 0 to stop, else the speed within 1..49 in the
// direction's sign (the commands add 50).
std::int32_t aw_drive_speed(std::int32_t direction, std::int32_t speed) {
  // Direction -3 at speed 80 gives -49, direction 2 at speed 0 gives 1, and direction 0 gives 0 at
  // any speed.
  return sign_of(direction) * std::clamp(speed, 1, kAwFastestDrive);
}

// A continuous move at the velocities, or a stop when they are all 0; then
// the outcome is recorded and the state published.
boost::asio::awaitable<void> finish_onvif_move(std::shared_ptr<ChannelRuntime> runtime,
                                               const transport::OnvifSession& session, double pan, double tilt,
                                               double zoom) {
  core::Result<void> outcome;
  // ONVIF has a separate stop request, so an all-zero velocity is never sent as a move.
  if (pan == 0.0 && tilt == 0.0 && zoom == 0.0)
    outcome = co_await transport::onvif_stop(session);
  else
    outcome = co_await transport::onvif_continuous_move(session, pan, tilt, zoom);
  co_await finish_onvif_step(std::move(runtime), std::move(outcome));
}

// Sends a VISCA drive command, `must_arrive` for the operator's own stop. The
// report publishes once: after the exchange, or at once without a link.
boost::asio::awaitable<void> finish_visca_drive(std::shared_ptr<ChannelRuntime> runtime, transport::ViscaPacket packet,
                                                bool must_arrive) {
  bool published = false;
  if (must_arrive)
    published = co_await send_camera_command_with_reply(runtime, std::move(packet));
  else
    published = co_await send_drive_command(runtime, std::move(packet));
  if (!published) co_await publish_channel_state(std::move(runtime));
}

boost::asio::awaitable<void> set_zoom(std::shared_ptr<ChannelRuntime> runtime, ProtocolKind kind, double ratio) {
  // The ratio is kept within 1x..12x before it is stored, so the stored value and the sent value
  // agree.
  const double clamped = std::clamp(ratio, 1.0, 12.0);
  co_await store_state_field(runtime, &ChannelState::zoomRatio, clamped);
  if (auto onvif = co_await current_onvif_session(runtime)) {
    // The ONVIF zoom position maps 1..12 linearly onto 0..1: ratio 6.5 gives 0.5 and ratio 12
    // gives 1.0.
    auto outcome = co_await transport::onvif_absolute_zoom(*onvif, (clamped - 1.0) / 11.0);
    co_return co_await finish_onvif_step(runtime, std::move(outcome));
  }
  // Tail Air takes the plain ratio command and the other kinds take the fine one. No reading is
  // held for either.
  auto packet = kind == ProtocolKind::ObsbotTailAir ? transport::build_visca_zoom_ratio(clamped)
                                                    : transport::build_visca_zoom_ratio_fine(clamped);
  co_await finish_visca_step(runtime, std::move(packet), std::nullopt);
}

boost::asio::awaitable<void> zoom_drive(std::shared_ptr<ChannelRuntime> runtime, ZoomDrive drive) {
  const int sign = sign_of(drive.direction);
  // The VISCA speed is clamped here. The AW branch passes the raw speed, which aw_drive_speed
  // clamps itself.
  const int speed = std::clamp(drive.speed, 0, kViscaFastestDrive);
  if (auto onvif = co_await current_onvif_session(runtime)) {
    // ONVIF zoom velocity is the speed's share of 7, with the direction's sign. Speed 7 wide gives
    // -1.0 and speed 3 tele gives about 0.43. Speed 0 or direction 0 gives 0, which becomes an
    // ONVIF stop.
    const double zoom = sign * static_cast<double>(speed) / kViscaFastestDrive;
    co_return co_await finish_onvif_move(runtime, *onvif, 0.0, 0.0, zoom);
  }
  if (auto aw = co_await current_link(runtime))
    co_return co_await finish_aw_direct(runtime, std::move(aw),
                                        transport::aw_zoom_drive_command(aw_drive_speed(drive.direction, drive.speed)));
  // A zoom stop is sent as a command that must arrive. A tele or wide drive goes by the ordinary
  // drive path.
  if (sign == 0) co_return co_await finish_visca_drive(runtime, transport::build_visca_zoom_stop(), true);
  auto packet = sign > 0 ? transport::build_visca_zoom_tele(speed) : transport::build_visca_zoom_wide(speed);
  co_await finish_visca_drive(runtime, std::move(packet), false);
}

boost::asio::awaitable<void> focus_drive(std::shared_ptr<ChannelRuntime> runtime, FocusDrive drive) {
  // Focus drives have no ONVIF branch. Without an AW link they go to VISCA, and even the focus
  // stop is sent as an ordinary drive.
  if (auto aw = co_await current_link(runtime))
    co_return co_await finish_aw_direct(
        runtime, std::move(aw), transport::aw_focus_drive_command(aw_drive_speed(drive.direction, drive.speed)));
  const int sign = sign_of(drive.direction);
  const int speed = std::clamp(drive.speed, 0, kViscaFastestDrive);
  auto packet = sign > 0   ? transport::build_visca_focus_far(speed)
                : sign < 0 ? transport::build_visca_focus_near(speed)
                           : transport::build_visca_focus_stop();
  co_await finish_visca_drive(runtime, std::move(packet), false);
}

boost::asio::awaitable<void> drive_pan_tilt(std::shared_ptr<ChannelRuntime> runtime, DrivePanTilt drive) {
  if (auto onvif = co_await current_onvif_session(runtime)) {
    const auto [x, y] = direction_vector(drive.direction);
    // Pan speed 1..24 and tilt speed 1..23 become fractions of the direction vector, so pan 12
    // gives half of x. A zero direction vector gives all zeros and therefore an ONVIF stop.
    const double pan = x * std::clamp(drive.pan, 1, 24) / 24.0;
    const double tilt = y * std::clamp(drive.tilt, 1, 23) / 23.0;
    co_return co_await finish_onvif_move(runtime, *onvif, pan, tilt, 0.0);
  }
  if (auto aw = co_await current_link(runtime)) {
    // The speeds come back around the stop value of 50, so a value of 50 sends 0 and a value of 30
    // sends -20.
    const auto [pan, tilt] = aw_pan_tilt_speeds(drive.direction, drive.pan, drive.tilt);
    // The drive values stop at 50; the commands take the speed around it.
    co_await send_aw_direct(runtime, aw, transport::aw_pan_drive_command(pan - kAwStopDrive));
    co_await send_aw_direct(runtime, aw, transport::aw_tilt_drive_command(tilt - kAwStopDrive));
    // Pan and tilt are two separate AW exchanges, each recording its own result, with one
    // publication after both.
    co_return co_await publish_channel_state(runtime);
  }
  auto packet = transport::build_visca_pan_tilt_drive(visca_direction_index(drive.direction), drive.pan, drive.tilt);
  // Only the operator's own stop must get through; any other name stops as
  // an ordinary drive.
  co_await finish_visca_drive(runtime, std::move(packet), drive.direction == "stop");
}

boost::asio::awaitable<void> confirm_ptz_speed(std::shared_ptr<ChannelRuntime> runtime) {
  // Confirmation reads back position only over VISCA. ONVIF and AW channels return with no query
  // and no publication.
  const auto onvif = co_await current_onvif_session(runtime);
  if (onvif) co_return;
  const auto aw = co_await current_link(runtime);
  if (aw) co_return;
  // Pan-tilt is queried before zoom, and the state is published once, after both readings.
  co_await query_camera_reading(runtime, ReadingKind::PanTiltPosition, true);
  co_await query_camera_reading(runtime, ReadingKind::ZoomPosition, true);
  co_await publish_channel_state(runtime);
}

boost::asio::awaitable<void> home(std::shared_ptr<ChannelRuntime> runtime) {
  if (auto onvif = co_await current_onvif_session(runtime)) {
    auto outcome = co_await transport::onvif_goto_home(*onvif);
    co_return co_await finish_onvif_step(runtime, std::move(outcome));
  }
  if (auto aw = co_await current_link(runtime))
    co_return co_await finish_aw_direct(runtime, std::move(aw), std::string(transport::kAwHome));
  co_await finish_visca_step(runtime, transport::build_visca_home(), std::nullopt);
}

template <typename T>
T record_of(const Action& action) {
  // A payload of another type yields a default-constructed record instead of failing.
  const T* value = std::get_if<T>(&action.value);
  return value ? *value : T{};
}

}  // namespace

boost::asio::awaitable<void> execute_movement_action(std::shared_ptr<ChannelRuntime> runtime, Action action) {
  switch (action.type) {
    case ActionType::SetZoom: {
      // Only the zoom ratio needs the camera kind, so the configuration is read in this case
      // alone.
      const ProtocolKind kind = (co_await read_channel_config(runtime)).protocolKind;
      const double* ratio = std::get_if<double>(&action.value);
      // A payload that is not a double is treated as the lower bound, 1x.
      co_return co_await set_zoom(runtime, kind, ratio ? *ratio : 1.0);
    }
    case ActionType::ZoomDrive:
      co_return co_await zoom_drive(runtime, record_of<ZoomDrive>(action));
    case ActionType::FocusDrive:
      co_return co_await focus_drive(runtime, record_of<FocusDrive>(action));
    case ActionType::DrivePanTilt:
      co_return co_await drive_pan_tilt(runtime, record_of<DrivePanTilt>(action));
    case ActionType::ConfirmPtzSpeed:
      co_return co_await confirm_ptz_speed(runtime);
    case ActionType::Home:
      co_return co_await home(runtime);
    default:
      co_return;
  }
}

}  // namespace tavrin::channel

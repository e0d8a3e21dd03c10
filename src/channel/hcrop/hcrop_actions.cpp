/*
 * Carries out one camcorder action in two parts. `step_for` turns the action into an HcropStep,
 * asking the session for the camera's range where a value is limited and reading the recorded flag
 * from the state. `execute_hcrop_action` then applies the step in a fixed order: the fields are
 * stored under the state lock, the white-balance manual flag is set, the reading is held,
 * interaction is set, and only then is the control sent. A focus step also spawns a timed task
 * that later stops the focus motor. The state is published at the end in every case.
 */
#include "channel/hcrop/hcrop_actions.hpp"

#include "channel/interaction.hpp"
#include "channel/reading_hold.hpp"
#include "channel/state_publication.hpp"
#include "core/timeout.hpp"
#include "transport/hcrop/hcrop_commands.hpp"
#include "transport/hcrop/hcrop_session.hpp"

#include <boost/asio/this_coro.hpp>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin::channel {
namespace {

// False both for a held false and for a value of another kind.
bool flag_of(const Action& action) {
  const bool* value = std::get_if<bool>(&action.value);
  return value && *value;
}

// 0 when the value is not a number.
std::int32_t number_of(const Action& action) {
  const std::int32_t* value = std::get_if<std::int32_t>(&action.value);
  return value ? *value : 0;
}

// 0 to stop, else the speed limited to 1..`fastest` in the direction's sign.
std::int32_t drive_speed(std::int32_t direction, std::int32_t speed, std::int32_t fastest) {
  // Example: direction -1, speed 12 and fastest 8 clamp to 8 and give -8. Speed 0 with direction 1
  // becomes 1, so a nonzero direction always moves.
  if (direction == 0) return 0;
  return std::clamp(speed, 1, fastest) * (direction < 0 ? -1 : 1);
}

// Only the exact texts "A" and "B" pass through; any other text, or a value that is not text,
// selects "Preset".
std::string wb_channel_word(const Action& action) {
  const std::string* text = std::get_if<std::string>(&action.value);
  if (text && (*text == "A" || *text == "B")) return *text;
  return "Preset";
}

// What one action does: the fields it stores, the reading it holds, the drag
// it starts or ends and the control it sends.
struct HcropStep {
  // Runs under the state lock before anything is sent; empty when the action stores nothing.
  std::function<void(ChannelState&)> store;
  // Set only by SetWbMode; it goes into runtime->wb_manual, not into the state.
  std::optional<bool> wb_manual;
  // The reading held for timing.hcrop.hold so that poll answers do not overwrite the stored value.
  std::optional<ReadingKind> hold;
  std::optional<bool> interacting;
  // Absent means that no control is sent, although the state is still published.
  std::optional<std::string> command;
  // Makes the executor spawn the task that sends focus speed 0 after timing.hcrop.focus_step.
  bool focus_step = false;
};

// `value` limited to `lowest`..`highest`, then to the camera's reported range.
boost::asio::awaitable<std::int32_t> limited(const std::shared_ptr<transport::HcropSession>& session,
                                             std::string_view setting, std::int32_t value, std::int32_t lowest,
                                             std::int32_t highest) {
  // The local bounds are applied first, and the result is then passed with the setting's name to
  // the session's range check.
  co_return co_await transport::clamp_to_camera_range(session, std::string(setting),
                                                      std::clamp(value, lowest, highest));
}

boost::asio::awaitable<HcropStep> step_for(const std::shared_ptr<ChannelRuntime>& runtime,
                                           const std::shared_ptr<transport::HcropSession>& session,
                                           const Action& action) {
  HcropStep step;
  // Action types without a case fall to the default and yield an empty step, which only publishes.
  switch (action.type) {
    case ActionType::SetExposureAuto: {
      const bool on = flag_of(action);
      step.store = [on](ChannelState& state) { state.exposureAuto = on; };
      // The exposure switch drives the camera's iris-auto setting.
      step.command = transport::hcrop_switch(transport::kHcropIrisAuto, on);
      break;
    }
    case ActionType::NudgeShutter:
      // A nudge stores nothing; the new value reaches the state only through a later poll.
      step.command = transport::hcrop_step(transport::kHcropShutterStep, flag_of(action));
      break;
    case ActionType::SetIris: {
      // Example: 9000 becomes 8000, then it is limited to the camera's reported iris range.
      const std::int32_t iris = co_await limited(session, transport::kHcropIris, number_of(action), 1695, 8000);
      step.store = [iris](ChannelState& state) { state.iris = iris; };
      step.command = transport::hcrop_set(transport::kHcropIris, iris);
      break;
    }
    case ActionType::NudgeIso:
      step.command = transport::hcrop_step(transport::kHcropGainStep, flag_of(action));
      break;
    case ActionType::SetWbMode: {
      const std::int32_t mode = number_of(action);
      step.store = [mode](ChannelState& state) { state.wbMode = mode; };
      // True only for mode 16, and it is set even when the mode has no word and nothing is sent.
      step.wb_manual = mode == 16;
      // A mode without a word still stores wbMode but sends no control.
      if (const auto word = transport::hcrop_wb_mode_word(mode))
        step.command = transport::hcrop_set(transport::kHcropWbSelect, *word);
      break;
    }
    case ActionType::SetWbChannel:
      step.command = transport::hcrop_set(transport::kHcropWbSelect, wb_channel_word(action));
      break;
    case ActionType::OnePushWb:
      step.command = transport::hcrop_ask(transport::kHcropOnePushWb);
      break;
    case ActionType::SetRedGain: {
      const std::int32_t gain = co_await limited(session, transport::kHcropRedGain, number_of(action), -30, 30);
      // Both fields get the same value, e.g. 40 is limited to 30 and stored in both rbRed and
      // redGain.
      step.store = [gain](ChannelState& state) { state.rbRed = state.redGain = gain; };
      step.hold = ReadingKind::RedGain;
      step.command = transport::hcrop_set(transport::kHcropRedGain, gain);
      break;
    }
    case ActionType::SetBlueGain: {
      const std::int32_t gain = co_await limited(session, transport::kHcropBlueGain, number_of(action), -30, 30);
      step.store = [gain](ChannelState& state) { state.rbBlue = state.blueGain = gain; };
      step.hold = ReadingKind::BlueGain;
      step.command = transport::hcrop_set(transport::kHcropBlueGain, gain);
      break;
    }
    case ActionType::SetFocusAuto: {
      const bool on = flag_of(action);
      step.store = [on](ChannelState& state) { state.focusAuto = on; };
      step.hold = ReadingKind::FocusMode;
      step.command = transport::hcrop_switch(transport::kHcropFocusAuto, on);
      break;
    }
    case ActionType::StepFocus:
      // A step is a brief focus drive at speed ±2; focus_step arranges for the motor to be stopped
      // afterwards.
      step.command = transport::hcrop_set(transport::kHcropFocusSpeed, flag_of(action) ? 2 : -2);
      step.focus_step = true;
      break;
    case ActionType::OnePushAf:
      // Stores focus auto as on without holding FocusMode, unlike SetFocusAuto.
      step.store = [](ChannelState& state) { state.focusAuto = true; };
      step.command = transport::hcrop_switch(transport::kHcropFocusAuto, true);
      break;
    case ActionType::SetBrightness: {
      const std::int32_t pedestal = co_await limited(session, transport::kHcropPedestal, number_of(action), -70, 70);
      step.store = [pedestal](ChannelState& state) { state.brightness = pedestal; };
      step.hold = ReadingKind::Brightness;
      step.command = transport::hcrop_set(transport::kHcropPedestal, pedestal);
      break;
    }
    case ActionType::ZoomDrive: {
      const auto* drive = std::get_if<ZoomDrive>(&action.value);
      // A value that is not a ZoomDrive sends speed 0 and stops the zoom. Zoom speeds reach 8,
      // focus speeds only 6.
      const std::int32_t speed = drive ? drive_speed(drive->direction, drive->speed, 8) : 0;
      step.command = transport::hcrop_set(transport::kHcropZoomSpeed, speed);
      break;
    }
    case ActionType::FocusDrive: {
      const auto* drive = std::get_if<FocusDrive>(&action.value);
      const std::int32_t speed = drive ? drive_speed(drive->direction, drive->speed, 6) : 0;
      step.command = transport::hcrop_set(transport::kHcropFocusSpeed, speed);
      break;
    }
    case ActionType::SetRecording: {
      bool recording = false;
      {
        auto state = co_await runtime->state.lock();
        recording = state->isRecording;
      }
      // The control toggles rather than sets, so it is sent only when the requested state differs
      // from the stored isRecording; sending it while the two agree would flip recording the wrong
      // way.
      if (flag_of(action) != recording) step.command = transport::hcrop_toggle(transport::kHcropRecording);
      break;
    }
    case ActionType::SetInteracting:
      // Interaction alone changes; no control is sent.
      step.interacting = flag_of(action);
      break;
    default:
      break;
  }
  co_return step;
}

}  // namespace

boost::asio::awaitable<void> execute_hcrop_action(std::shared_ptr<ChannelRuntime> runtime,
                                                  std::shared_ptr<transport::HcropSession> session, Action action) {
  // The step may await the camera's range or the state lock before any part of it is applied.
  HcropStep step = co_await step_for(runtime, session, action);
  if (step.store) {
    // The lock covers only the store, so it is released before the hold, the interaction and the
    // send.
    auto state = co_await runtime->state.lock();
    step.store(*state);
  }
  if (step.wb_manual) runtime->wb_manual = *step.wb_manual;
  if (step.hold) co_await hold_reading(runtime, *step.hold, runtime->timing.hcrop.hold);
  if (step.interacting) co_await set_interacting(runtime, *step.interacting);
  if (step.command) {
    auto sent = co_await transport::hcrop_send_camctl(session, std::move(*step.command));
    (void)sent;  // a control that could not be written leaves the stored values to the next poll
    // The stop task is spawned whether or not the control was written, since the send's outcome is
    // ignored.
    if (step.focus_step) {
      auto executor = co_await boost::asio::this_coro::executor;
      // The runtime's timed_tasks own the stop task; this action does not wait for it.
      runtime->timed_tasks.spawn(std::move(executor),
                                 hcrop_focus_stop_task(session, runtime->timing.hcrop.focus_step));
    }
  }
  // Published even when the step sent nothing or stored nothing.
  co_await publish_channel_state(std::move(runtime));
}

boost::asio::awaitable<void> hcrop_focus_stop_task(std::shared_ptr<transport::HcropSession> session,
                                                   std::chrono::steady_clock::duration delay) {
  // The session stays alive through the delay because this task holds its shared pointer.
  co_await core::sleep_for(delay);
  auto sent = co_await transport::hcrop_send_camctl(std::move(session), transport::hcrop_set(transport::kHcropFocusSpeed, 0));
  (void)sent;
}

}  // namespace tavrin::channel

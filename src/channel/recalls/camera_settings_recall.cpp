/*
 * Puts a stored camera state back on a channel once it is online. The function polls the status
 * first; if the channel never comes online it returns the name with false and sends nothing.
 * Otherwise it runs the preset exposure sequence, then white balance, colour temperature, focus,
 * image style, brightness and four picture adjustments, each spaced by a settle or gap from the
 * channel's RecallTiming. It does not look at the results of run_action_step, so it returns true
 * after the last step is sent.
 */
#include "channel/planning/exposure_ranges.hpp"
#include "channel/recalls/preset_recall.hpp"
#include "channel/runtime/channel_runtime.hpp"
#include "channel/sequences/action_step.hpp"
#include "channel/sequences/wb_manual_step.hpp"
#include "core/timeout.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace tavrin::channel {

namespace {

boost::asio::awaitable<bool> is_online(const std::shared_ptr<ChannelRuntime>& runtime) {
  co_return runtime->state.status == ChannelStatus::Online;
}

boost::asio::awaitable<bool> wait_until_online(const std::shared_ptr<ChannelRuntime>& runtime) {
  const RecallTiming& timing = runtime->timing.recall;
  // With the defaults, 40 looks 250 ms apart last about 10 s. Each look comes before its sleep, so
  // a channel already online starts at once, and the last look is followed by one more sleep
  // before giving up.
  for (int check = 0; check < timing.online_checks; ++check) {
    if (co_await is_online(runtime)) co_return true;
    co_await core::sleep_for(timing.online_check);
  }
  co_return false;
}

// Mode 16 sends the cached pair with it: the stored pair goes there first,
// limited to the camera kind's range.
boost::asio::awaitable<void> cache_rb_gains(const std::shared_ptr<ChannelRuntime>& runtime,
                                            const desk::CameraSettings& settings) {
  const desk::ProtocolKind kind = runtime->config.protocolKind;
  const RbGainRange range = rb_gain_range(kind);
  // A stored value above range.highest is stored as range.highest. The gains go into the cached
  // state only, not to the camera.
  runtime->state.rbRed = std::clamp(settings.rbRed, range.lowest, range.highest);
  runtime->state.rbBlue = std::clamp(settings.rbBlue, range.lowest, range.highest);
  co_return;
}

}  // namespace

boost::asio::awaitable<CameraSettingsRecall> recall_camera_settings_on_channel(std::shared_ptr<ChannelRuntime> runtime,
                                                                               std::string name,
                                                                               desk::CameraSettings settings) {
  if (!co_await wait_until_online(runtime)) co_return CameraSettingsRecall{std::move(name), false};
  const RecallTiming& timing = runtime->timing.recall;

  // Converted to the exposure type that apply_preset_exposure takes, so a camera state runs the
  // same exposure sequence as a preset recall.
  const desk::ExposureSettings exposure = settings;
  co_await apply_preset_exposure(runtime, exposure);

  // The gains are cached before the mode is sent, because that mode's send takes the cached pair.
  if (settings.wbMode == kManualRbWbMode) co_await cache_rb_gains(runtime, settings);
  co_await run_action_step(runtime, ActionType::SetWbMode, settings.wbMode);
  co_await core::sleep_for(timing.mode_settle);
  // Colour temperature is sent only for modes 3 and 5; any other mode skips both the step and its
  // gap.
  if (settings.wbMode == 3 || settings.wbMode == 5) {
    co_await run_action_step(runtime, ActionType::SetColorTemperature, settings.colorTemperature);
    co_await core::sleep_for(timing.step_gap);
  }

  // The focus mode is always sent, and focus_settle is waited even in auto mode, where no position
  // follows.
  co_await run_action_step(runtime, ActionType::SetFocusAuto, settings.focusAuto);
  co_await core::sleep_for(timing.focus_settle);
  if (!settings.focusAuto) {
    co_await run_action_step(runtime, ActionType::SetFocusPosition, settings.focusPosition);
    co_await core::sleep_for(timing.step_gap);
  }

  co_await run_action_step(runtime, ActionType::SetImageStyle, settings.imageStyle);
  co_await core::sleep_for(timing.mode_settle);
  co_await run_action_step(runtime, ActionType::SetBrightness, settings.brightness);
  // step_gap comes before each adjustment, so there is a gap between brightness and contrast but
  // none after hue.
  const std::array<std::pair<ActionType, std::int32_t>, 4> adjustments{{{ActionType::SetContrast, settings.contrast},
                                                                         {ActionType::SetSaturation, settings.saturation},
                                                                         {ActionType::SetSharpness, settings.sharpness},
                                                                         {ActionType::SetHue, settings.hue}}};
  for (const auto& [type, value] : adjustments) {
    co_await core::sleep_for(timing.step_gap);
    co_await run_action_step(runtime, type, value);
  }
  co_return CameraSettingsRecall{std::move(name), true};
}

}  // namespace tavrin::channel

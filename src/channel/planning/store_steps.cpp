/*
 * Provides small building blocks for action steps. It has state writers returned as closures that
 * a step applies later, and the six VISCA picture settings, each pairing a state field with a
 * packet builder and a reading. It also has coroutine accessors that copy the runtime's
 * configuration and session pointers. picture_value_step joins a clamped state write to a VISCA
 * send. apply_picture_value runs that step at once through apply_step. send_single_command wraps
 * one packet as a batch for the send path.
 */
#include "channel/planning/store_steps.hpp"

#include "channel/sends/send_path.hpp"
#include "channel/sends/step_applier.hpp"
#include "transport/visca/visca_commands.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace tavrin::channel {

using transport::ViscaInquiryKind;

std::string aw_gain_label(std::uint32_t code) {
  constexpr std::uint32_t kAutomatic = 128;
  constexpr std::uint32_t kLowest = 8;
  constexpr std::uint32_t kHighest = 50;
  if (code == kAutomatic) return "AGC";
  // For example 8 gives "0dB", 20 gives "12dB" and 50 gives "42dB".
  if (code >= kLowest && code <= kHighest) return std::to_string(code - kLowest) + "dB";
  // Any other code, such as 200, prints as "0xc8"; 16 bytes hold "0x", eight hex digits and the
  // terminator.
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", code);
  return text;
}

std::function<void(ChannelState&)> store_aw_gain(std::uint32_t code) {
  // The label is worked out once, when the closure is built, not each time it is applied.
  return [code, label = aw_gain_label(code)](ChannelState& state) {
    state.gainRaw = static_cast<std::int32_t>(code);
    state.gainLabel = label;
  };
}

std::function<void(ChannelState&)> store_preset_recalled(std::int32_t preset) {
  return [preset](ChannelState& state) { state.lastPreset = preset; };
}

std::function<void(ChannelState&)> store_preset_cleared(std::int32_t preset) {
  return [preset](ChannelState& state) {
    // Comparing the optional with an int is true only when it holds this preset, so clearing a
    // different preset, or clearing when none is stored, changes nothing.
    if (state.lastPreset == preset) state.lastPreset.reset();
  };
}

const PictureSetting kBrightnessSetting{&ChannelState::brightness, transport::build_visca_brightness,
                                        ViscaInquiryKind::Brightness};
const PictureSetting kContrastSetting{&ChannelState::contrast, transport::build_visca_contrast,
                                      ViscaInquiryKind::Contrast};
const PictureSetting kSaturationSetting{&ChannelState::saturation, transport::build_visca_saturation,
                                        ViscaInquiryKind::Saturation};
// The generic sharpness uses the alternative builder with the Sharpness reading; the Kato entry
// below pairs the plain builder with SharpnessKato.
const PictureSetting kSharpnessSetting{&ChannelState::sharpness, transport::build_visca_sharpness_alt,
                                       ViscaInquiryKind::Sharpness};
const PictureSetting kKatoSharpnessSetting{&ChannelState::sharpness, transport::build_visca_sharpness,
                                           ViscaInquiryKind::SharpnessKato};
const PictureSetting kHueSetting{&ChannelState::hue, transport::build_visca_hue, ViscaInquiryKind::Hue};

ChannelStep picture_value_step(PictureSetting setting, std::int32_t value) {
  // For example 150 becomes 100 and -5 becomes 0; the same clamped value is both stored and sent,
  // so the cache matches what the camera was told.
  const std::int32_t clamped = std::clamp(value, 0, 100);
  ChannelStep step;
  step.store = store_field(setting.field, clamped);
  step.send = visca_send(setting.build(clamped), setting.reading);
  return step;
}

boost::asio::awaitable<void> apply_picture_value(std::shared_ptr<ChannelRuntime> runtime,
                                                 PictureSetting setting, std::int32_t value) {
  ChannelStep step = picture_value_step(setting, value);
  // Cleared before the step is applied, so the applier sends without publishing afterwards.
  step.publish = false;
  co_await apply_step(std::move(runtime), {}, std::move(step));
}

boost::asio::awaitable<desk::ChannelConfig> read_channel_config(std::shared_ptr<ChannelRuntime> runtime) {
  co_return runtime->config;
}

boost::asio::awaitable<std::shared_ptr<transport::AwTarget>> current_link(std::shared_ptr<ChannelRuntime> runtime) {
  co_return runtime->aw_target;
}

boost::asio::awaitable<std::shared_ptr<transport::OnvifSession>> current_onvif_session(
    std::shared_ptr<ChannelRuntime> runtime) {
  co_return runtime->onvif_session;
}

boost::asio::awaitable<std::shared_ptr<transport::HcropSession>> current_hcrop_session(
    std::shared_ptr<ChannelRuntime> runtime) {
  co_return runtime->hcrop_session;
}

boost::asio::awaitable<void> send_single_command(transport::ViscaPacket packet, std::shared_ptr<ChannelRuntime> runtime,
                                                 std::optional<ReadingKind> reading) {
  // send_camera_command takes a batch, so the one packet goes in a vector of one.
  std::vector<transport::ViscaPacket> packets{packet};
  co_await send_camera_command(std::move(runtime), std::move(packets), reading);
}

}  // namespace tavrin::channel

// Picture actions: brightness, contrast, saturation, sharpness, hue and image
// style.
#include "channel/aw/aw_send.hpp"
#include "channel/executor_groups.hpp"
#include "channel/executor_steps.hpp"
#include "channel/state_publication.hpp"
#include "channel/store_steps.hpp"
#include "transport/aw/aw_commands.hpp"
#include "transport/onvif/onvif_imaging.hpp"
#include "transport/visca/visca_commands.hpp"

#include <algorithm>

namespace tavrin::channel {
namespace {

using desk::ProtocolKind;

using OnvifPictureSetter = boost::asio::awaitable<core::Result<void>> (*)(const transport::OnvifSession&, std::int32_t);

// On an ONVIF camera: stores the value (0..100) and sends it on the camera's
// 0..15 scale. Returns whether the channel has an ONVIF session.
boost::asio::awaitable<bool> set_onvif_picture_value(std::shared_ptr<ChannelRuntime> runtime,
                                                     std::int32_t ChannelState::*field, OnvifPictureSetter setter,
                                                     std::int32_t value) {
  // Without an ONVIF session nothing is stored, so the caller's other paths start from the
  // unchanged state.
  const auto onvif = co_await current_onvif_session(runtime);
  if (!onvif) co_return false;
  const std::int32_t clamped = std::clamp(value, 0, 100);
  co_await store_state_field(runtime, field, clamped);
  // A value of 50 becomes 8 on the camera's scale and 100 becomes 15, while the state keeps the
  // 0..100 value.
  auto outcome = co_await setter(*onvif, onvif_scale_15(clamped));
  co_await finish_onvif_step(runtime, std::move(outcome));
  co_return true;
}

// The VISCA picture value step, then the publication.
boost::asio::awaitable<void> finish_picture_value(std::shared_ptr<ChannelRuntime> runtime, PictureSetting setting,
                                                  std::int32_t value) {
  // apply_picture_value receives the raw value, because this file applies no clamping on the VISCA
  // path.
  co_await apply_picture_value(runtime, setting, value);
  co_await publish_channel_state(runtime);
}

// The kinds that take the OBSBOT picture commands (saturation, sharpness, hue).
bool takes_obsbot_picture(ProtocolKind kind) {
  // Unlike is_visca_family, this leaves out KatoVision, which has its own sharpness setting and no
  // saturation or hue here.
  return kind == ProtocolKind::ObsbotTail2 || kind == ProtocolKind::GenericVisca || kind == ProtocolKind::ObsbotTailAir;
}

boost::asio::awaitable<void> set_brightness(std::shared_ptr<ChannelRuntime> runtime, ProtocolKind kind,
                                            std::int32_t value) {
  const bool on_onvif =
      co_await set_onvif_picture_value(runtime, &ChannelState::brightness, transport::onvif_set_brightness, value);
  // ONVIF is tried first. The AW and VISCA paths below run only when it returns false.
  if (on_onvif) co_return;
  if (auto aw = co_await current_link(runtime)) {
    // AW pedestal is stored and sent within -150..150, and the legacy flag selects the command
    // form.
    const std::int32_t clamped = std::clamp(value, -150, 150);
    co_await store_state_field(runtime, &ChannelState::brightness, clamped);
    co_await send_aw_command(runtime, std::move(aw), transport::aw_pedestal_command(clamped, runtime->aw_legacy),
                             ReadingKind::Brightness);
    co_return co_await publish_channel_state(runtime);
  }
  // A kind outside the VISCA family, with no ONVIF session or AW link, drops the action without
  // storing or publishing.
  if (!is_visca_family(kind)) co_return;
  co_await finish_picture_value(runtime, kBrightnessSetting, value);
}

boost::asio::awaitable<void> set_contrast(std::shared_ptr<ChannelRuntime> runtime, ProtocolKind kind,
                                          std::int32_t value) {
  const bool on_onvif =
      co_await set_onvif_picture_value(runtime, &ChannelState::contrast, transport::onvif_set_contrast, value);
  // Contrast has no AW path. With no ONVIF session, only the VISCA-family kinds take it.
  if (on_onvif) co_return;
  if (!is_visca_family(kind)) co_return;
  co_await finish_picture_value(runtime, kContrastSetting, value);
}

boost::asio::awaitable<void> set_saturation(std::shared_ptr<ChannelRuntime> runtime, ProtocolKind kind,
                                            std::int32_t value) {
  const bool on_onvif =
      co_await set_onvif_picture_value(runtime, &ChannelState::saturation, transport::onvif_set_saturation, value);
  if (on_onvif) co_return;
  if (auto aw = co_await current_link(runtime)) {
    // Saturation is sent only to legacy AW cameras. On other AW cameras the action ends with
    // nothing stored or published.
    if (!runtime->aw_legacy) co_return;
    const std::int32_t clamped = std::clamp(value, -99, 40);
    co_await store_state_field(runtime, &ChannelState::saturation, clamped);
    // The value is clamped to -99..40 and offset by 128, so -99 sends 29, 0 sends 128 and 40 sends
    // 168.
    co_await send_aw_command(runtime, std::move(aw),
                             transport::aw_saturation_command(static_cast<std::uint32_t>(clamped + 128)),
                             ReadingKind::Saturation);
    co_return co_await publish_channel_state(runtime);
  }
  // Without an AW link, only the OBSBOT picture kinds take saturation.
  if (!takes_obsbot_picture(kind)) co_return;
  co_await finish_picture_value(runtime, kSaturationSetting, value);
}

boost::asio::awaitable<void> set_sharpness(std::shared_ptr<ChannelRuntime> runtime, ProtocolKind kind,
                                           std::int32_t value) {
  const bool on_onvif =
      co_await set_onvif_picture_value(runtime, &ChannelState::sharpness, transport::onvif_set_sharpness, value);
  if (on_onvif) co_return;
  if (takes_obsbot_picture(kind)) co_return co_await finish_picture_value(runtime, kSharpnessSetting, value);
  // KatoVision sharpness uses its own setting. Every other kind without ONVIF ends with nothing
  // sent or published.
  if (kind == ProtocolKind::KatoVision) co_return co_await finish_picture_value(runtime, kKatoSharpnessSetting, value);
}

boost::asio::awaitable<void> set_image_style(std::shared_ptr<ChannelRuntime> runtime, ProtocolKind kind,
                                             std::int32_t style) {
  // Image style is VISCA only, and the kind is checked before any ONVIF session or AW link is
  // considered.
  if (!is_visca_family(kind)) co_return;
  co_await store_state_field(runtime, &ChannelState::imageStyle, style);
  co_await finish_visca_step(runtime, transport::build_visca_image_style(style), ReadingKind::ImageStyle);
}

}  // namespace

boost::asio::awaitable<void> execute_picture_action(std::shared_ptr<ChannelRuntime> runtime, Action action) {
  const ProtocolKind kind = (co_await read_channel_config(runtime)).protocolKind;
  // The number is read once for every action, and a payload that is not an int32 becomes 0.
  const std::int32_t value = action_number(action);
  switch (action.type) {
    case ActionType::SetBrightness:
      co_return co_await set_brightness(runtime, kind, value);
    case ActionType::SetContrast:
      co_return co_await set_contrast(runtime, kind, value);
    case ActionType::SetSaturation:
      co_return co_await set_saturation(runtime, kind, value);
    case ActionType::SetSharpness:
      co_return co_await set_sharpness(runtime, kind, value);
    case ActionType::SetHue:
      // Hue has no ONVIF or AW path and is taken only by the OBSBOT picture kinds.
      if (!takes_obsbot_picture(kind)) co_return;
      co_return co_await finish_picture_value(runtime, kHueSetting, value);
    case ActionType::SetImageStyle:
      co_return co_await set_image_style(runtime, kind, value);
    default:
      co_return;
  }
}

}  // namespace tavrin::channel

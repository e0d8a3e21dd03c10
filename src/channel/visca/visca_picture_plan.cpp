// VISCA picture and focus actions: brightness, contrast, saturation,
// sharpness, hue, image style; automatic focus, focus position, focus steps
// and one-push autofocus.
#include "channel/planning/store_steps.hpp"
#include "channel/sequences/focus_steps.hpp"
#include "channel/visca/visca_plans.hpp"
#include "transport/visca/visca_commands.hpp"

namespace tavrin::channel {
namespace {

using desk::ProtocolKind;

// The kinds that take the OBSBOT picture commands (saturation, sharpness, hue).
bool takes_obsbot_picture(ProtocolKind kind) {
  // Kato Vision is left out, so it gets no saturation or hue and takes sharpness through its own
  // setting.
  return kind == ProtocolKind::ObsbotTail2 || kind == ProtocolKind::GenericVisca || kind == ProtocolKind::ObsbotTailAir;
}

// OBSBOT kinds and generic VISCA use the common sharpness setting, Kato Vision its own; other
// kinds get nothing_step.
ChannelStep sharpness(const PlanInput& input, std::int32_t value) {
  if (takes_obsbot_picture(input.kind)) return picture_value_step(kSharpnessSetting, value);
  if (input.kind == ProtocolKind::KatoVision) return picture_value_step(kKatoSharpnessSetting, value);
  return nothing_step();
}

}  // namespace

ChannelStep plan_visca_picture(const Action& action, const PlanInput& input) {
  const std::int32_t value = action_number(action);
  // Brightness, contrast and image style go to the whole VISCA family, Kato Vision included.
  const bool family = is_visca_family(input.kind);
  switch (action.type) {
    case ActionType::SetBrightness:
      return family ? picture_value_step(kBrightnessSetting, value) : nothing_step();
    case ActionType::SetContrast:
      return family ? picture_value_step(kContrastSetting, value) : nothing_step();
    case ActionType::SetSaturation:
      return takes_obsbot_picture(input.kind) ? picture_value_step(kSaturationSetting, value) : nothing_step();
    case ActionType::SetSharpness:
      return sharpness(input, value);
    case ActionType::SetHue:
      return takes_obsbot_picture(input.kind) ? picture_value_step(kHueSetting, value) : nothing_step();
    case ActionType::SetImageStyle:
      if (!family) return nothing_step();
      // The image style value is sent and stored unchanged, and ImageStyle readings are held for
      // it.
      return visca_command(transport::build_visca_image_style(value), ReadingKind::ImageStyle,
                           store_field(&ChannelState::imageStyle, value));
    default:
      return nothing_step();
  }
}

ChannelStep plan_visca_focus(const Action& action, const PlanInput& input) {
  const bool on = action_flag(action);
  switch (action.type) {
    case ActionType::SetFocusAuto:
      return focus_auto_step(on);
    case ActionType::SetFocusPosition:
      return focus_position_step(action_number(action));
    case ActionType::StepFocus:
      // Under automatic focus a step only publishes; otherwise a cached position of 300 stepped
      // with the flag set asks for 301.
      if (input.state.focusAuto) return publish_step();
      return focus_position_step(input.state.focusPosition + (on ? 1 : -1));
    case ActionType::OnePushAf:
      // A Tail Air gets no one-push autofocus.
      if (input.kind == ProtocolKind::ObsbotTailAir) return nothing_step();
      return visca_command(transport::build_visca_one_push_af(), std::nullopt);
    default:
      return nothing_step();
  }
}

}  // namespace tavrin::channel

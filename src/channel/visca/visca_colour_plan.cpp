// VISCA colour actions: white-balance mode, one-push white balance, the red
// and blue gains and the colour temperature.
#include "channel/sequences/exposure_sequences.hpp"
#include "channel/sequences/wb_manual_step.hpp"
#include "channel/visca/visca_plans.hpp"
#include "transport/visca/visca_commands.hpp"

#include <algorithm>

namespace tavrin::channel {
namespace {

using desk::ProtocolKind;

// Both bounds are whole hundreds, so clamping after rounding down keeps the value in hundreds.
constexpr std::int32_t kLowestKelvin = 2000;
constexpr std::int32_t kHighestKelvin = 10000;

// Only these two kinds take a colour temperature; every other kind gets nothing_step.
bool takes_kelvin(ProtocolKind kind) { return kind == ProtocolKind::ObsbotTail2 || kind == ProtocolKind::GenericVisca; }

ChannelStep set_wb_mode(const PlanInput& input, std::int32_t mode) {
  const bool tail_air = input.kind == ProtocolKind::ObsbotTailAir;
  // The manual red/blue mode is a local mode: a Tail Air only publishes, other kinds go through
  // the manual white-balance step.
  if (mode == kManualRbWbMode) return tail_air ? publish_step() : manual_wb_step();
  // A Tail Air takes only modes 0, 1, 2 and 5; other modes are dropped without even a publication.
  if (tail_air && mode != 0 && mode != 1 && mode != 2 && mode != 5) return nothing_step();
  // Only modes 0..6 reach a camera: the mode is sent as one VISCA byte.
  if (mode < 0 || mode > 6) return publish_step();
  ChannelStep step = visca_command(transport::build_visca_wb_mode(mode), ReadingKind::WhiteBalanceMode,
                                   store_field(&ChannelState::wbMode, mode));
  // Choosing a camera mode leaves the manual red/blue mode, so later gain actions no longer treat
  // the camera as manual.
  step.remember = [](ChannelRuntime& runtime) { runtime.wb_manual = false; };
  return step;
}

// Kelvin as the camera takes it: whole hundreds within 2000..10000.
ChannelStep set_kelvin(const PlanInput& input, std::int32_t kelvin) {
  if (!takes_kelvin(input.kind)) return nothing_step();
  return visca_command(transport::build_visca_color_temperature(kelvin), ReadingKind::ColorTemperature,
                       store_field(&ChannelState::colorTemperature, kelvin));
}

}  // namespace

ChannelStep plan_visca_colour(const Action& action, const PlanInput& input) {
  const std::int32_t number = action_number(action);
  switch (action.type) {
    case ActionType::SetWbMode:
      return set_wb_mode(input, number);
    case ActionType::OnePushWb:
      if (input.kind == ProtocolKind::ObsbotTailAir) return nothing_step();
      // No reading kind is named, so no reading is held after the one-push command.
      return visca_command(transport::build_visca_one_push_wb(), std::nullopt);
    case ActionType::SetRedGain:
    case ActionType::SetBlueGain:
      // One step serves both gains; the action type picks red or blue and the runtime's manual
      // flag is passed along.
      return rb_gain_step(input.wb_manual, action.type == ActionType::SetRedGain, number);
    // Examples: 5670 becomes 5600; 12345 becomes 12300 then 10000; -250 becomes -200 then 2000.
    case ActionType::SetColorTemperature:
      // Cut toward zero to whole hundreds.
      return set_kelvin(input, std::clamp(number / 100 * 100, kLowestKelvin, kHighestKelvin));
    case ActionType::NudgeColorTemperature: {
      // The cached value is rounded down first, so 5650 nudged up gives 5700, and 10000 nudged up
      // stays 10000.
      const std::int32_t cached = input.state.colorTemperature / 100 * 100;
      return set_kelvin(input, std::clamp(cached + (action_flag(action) ? 100 : -100), kLowestKelvin, kHighestKelvin));
    }
    default:
      // Colour action types without a case here only publish.
      return publish_step();
  }
}

}  // namespace tavrin::channel

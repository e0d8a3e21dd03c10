/*
 * Builds the AW steps that depend on generation; each step sets what the runtime remembers, what
 * the state stores at once, and the command sent for its reading.
 */
#include "channel/aw/aw_steps.hpp"

#include "transport/aw/aw_color_temperature.hpp"
#include "transport/aw/aw_commands.hpp"
#include "transport/aw/aw_legacy_shutter.hpp"
#include "transport/aw/aw_values.hpp"

#include <algorithm>
#include <string>

namespace tavrin::channel {

ChannelStep aw_legacy_shutter_step(const PlanInput& input, bool up) {
  const std::uint32_t mode = input.aw_shutter_mode;
  const std::uint32_t next = transport::next_aw_legacy_shutter_step(mode, input.aw_shutter_step, up);
  ChannelStep step;
  // Remembered so that the next shutter step starts from this one.
  step.remember = [next](ChannelRuntime& runtime) { runtime.aw_shutter_step = next; };
  // The label is copied into the lambda, so the lambda owns its text.
  step.store = [label = std::string(transport::aw_shutter_label(mode, next))](ChannelState& state) {
    state.shutterLabel = label;
  };
  step.send = aw_send(transport::aw_shutter_step_command(next), ReadingKind::Shutter);
  return step;
}

ChannelStep aw_color_temperature_step(const PlanInput& input, std::uint32_t index) {
  if (!input.aw_legacy) return nothing_step();
  index = std::min(index, transport::kAwColorTemperatureLastIndex);
  ChannelStep step;
  // The clamp keeps the index inside the table, so its Kelvin lookup is used without a check.
  step.store = store_field(&ChannelState::colorTemperature, *transport::aw_color_temperature_kelvin(index));
  step.send = aw_send(transport::aw_color_temperature_command(index), ReadingKind::ColorTemperature);
  return step;
}

}  // namespace tavrin::channel

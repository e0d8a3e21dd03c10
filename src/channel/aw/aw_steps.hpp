// Planned steps of AW cameras that depend on the camera's generation: the
// shutter step of legacy cameras and the colour-temperature setting.
#pragma once
#include "channel/planning/channel_step.hpp"
#include "channel/planning/plan_input.hpp"

#include <cstdint>

namespace tavrin::channel {

// Moves a legacy camera's shutter one step up or down its step table: the
// new step and its label are written at once, then sent (OSH). A failure
// leaves them as written.
ChannelStep aw_legacy_shutter_step(const PlanInput& input, bool up);

// Sets a legacy camera's colour temperature to the table entry `index`
// (limited to 120): stores its Kelvin value and sends it (OSD:B1). A camera
// that is not legacy is left alone: nothing is stored, sent or published.
ChannelStep aw_color_temperature_step(const PlanInput& input, std::uint32_t index);

}  // namespace tavrin::channel

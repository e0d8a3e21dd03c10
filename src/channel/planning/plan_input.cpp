/*
 * Gathers what a planner needs before it runs. read_step_links takes shared references to the
 * channel's camcorder, ONVIF and AW sessions. read_plan_input then copies the configured kind, the
 * cached state and the AW and white-balance fields, and reads camcorder ranges through
 * links.hcrop, so links must be read first. The action accessors return a fixed default when the
 * value holds another type.
 */
#include "channel/planning/plan_input.hpp"

#include "channel/planning/store_steps.hpp"
#include "transport/hcrop/hcrop_session.hpp"

namespace tavrin::channel {

boost::asio::awaitable<StepLinks> read_step_links(std::shared_ptr<ChannelRuntime> runtime) {
  StepLinks links;
  links.hcrop = co_await current_hcrop_session(runtime);
  links.onvif = co_await current_onvif_session(runtime);
  links.aw = co_await current_link(runtime);
  co_return links;
}

boost::asio::awaitable<PlanInput> read_plan_input(std::shared_ptr<ChannelRuntime> runtime, const StepLinks& links) {
  // The fields below are read straight from the runtime, so this is expected to run on its strand.
  expect_on_strand(*runtime);
  PlanInput input;
  input.kind = (co_await read_channel_config(runtime)).protocolKind;
  input.state = runtime->state;
  input.aw_legacy = runtime->aw_legacy;
  input.wb_manual = runtime->wb_manual;
  input.aw_gain_code = runtime->aw_gain_code;
  input.aw_shutter_mode = runtime->aw_shutter_mode;
  input.aw_shutter_step = runtime->aw_shutter_step;
  input.timing = runtime->timing;
  // Copies the whole map while holding the session's lock; without a camcorder session the ranges
  // stay empty.
  if (links.hcrop) input.hcrop_ranges = *co_await links.hcrop->ranges.lock();
  co_return input;
}

bool action_flag(const Action& action) {
  const bool* value = std::get_if<bool>(&action.value);
  return value && *value;
}

std::int32_t action_number(const Action& action) {
  const std::int32_t* value = std::get_if<std::int32_t>(&action.value);
  return value ? *value : 0;
}

double action_ratio(const Action& action) {
  const double* value = std::get_if<double>(&action.value);
  return value ? *value : 1.0;
}

}  // namespace tavrin::channel

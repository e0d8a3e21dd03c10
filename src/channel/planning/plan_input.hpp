// What a protocol's planner reads: the action's value and a copy of the
// channel's current values, taken before planning so that the planner itself
// waits on nothing and holds no lock.
#pragma once
#include "channel/action.hpp"
#include "channel/planning/channel_step.hpp"
#include "channel/runtime/channel_runtime.hpp"
#include "transport/hcrop/hcrop_range.hpp"

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>

namespace tavrin::channel {

struct PlanInput {
  desk::ProtocolKind kind = desk::ProtocolKind::GenericVisca;
  ChannelState state;
  bool aw_legacy = false;
  bool wb_manual = false;
  std::uint32_t aw_gain_code = 8;
  std::uint32_t aw_shutter_mode = 0;
  std::uint32_t aw_shutter_step = 0;
  ChannelTiming timing;
  // The value ranges a camcorder reported when its session opened.
  std::map<std::string, transport::HcropRange, std::less<>> hcrop_ranges;
};

boost::asio::awaitable<StepLinks> read_step_links(std::shared_ptr<ChannelRuntime> runtime);
boost::asio::awaitable<PlanInput> read_plan_input(std::shared_ptr<ChannelRuntime> runtime, const StepLinks& links);

// The action's value of its kind; false, 0 or an empty record when it holds
// another kind.
bool action_flag(const Action& action);
std::int32_t action_number(const Action& action);
// The zoom ratio; 1 when the action holds another kind.
double action_ratio(const Action& action);
template <typename T>
T action_record(const Action& action) {
  const T* value = std::get_if<T>(&action.value);
  return value ? *value : T{};
}

}  // namespace tavrin::channel

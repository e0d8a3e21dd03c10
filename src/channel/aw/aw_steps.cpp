#include "channel/aw/aw_steps.hpp"

#include "channel/aw/aw_send.hpp"
#include "channel/state_publication.hpp"
#include "transport/aw/aw_color_temperature.hpp"
#include "transport/aw/aw_commands.hpp"
#include "transport/aw/aw_legacy_shutter.hpp"
#include "transport/aw/aw_values.hpp"

#include <algorithm>

namespace tavrin::channel {

boost::asio::awaitable<void> step_aw_legacy_shutter(std::shared_ptr<ChannelRuntime> runtime,
                                                    std::shared_ptr<transport::AwTarget> target, bool up) {
  const std::uint32_t mode = runtime->aw_shutter_mode.load();
  const std::uint32_t step = transport::next_aw_legacy_shutter_step(mode, runtime->aw_shutter_step.load(), up);
  runtime->aw_shutter_step = step;
  {
    auto state = co_await runtime->state.lock();
    state->shutterLabel = transport::aw_shutter_label(mode, step);
  }
  co_await send_aw_command(runtime, std::move(target), transport::aw_shutter_step_command(step),
                           ReadingKind::Shutter);
}

boost::asio::awaitable<void> step_aw_color_temperature(std::shared_ptr<ChannelRuntime> runtime,
                                                       std::shared_ptr<transport::AwTarget> target,
                                                       std::uint32_t index) {
  if (!runtime->aw_legacy.load()) co_return;
  index = std::min(index, transport::kAwColorTemperatureLastIndex);
  {
    auto state = co_await runtime->state.lock();
    state->colorTemperature = *transport::aw_color_temperature_kelvin(index);
  }
  co_await send_aw_command(runtime, std::move(target), transport::aw_color_temperature_command(index),
                           ReadingKind::ColorTemperature);
  co_await publish_channel_state(std::move(runtime));
}

}  // namespace tavrin::channel

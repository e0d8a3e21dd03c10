// Action steps of AW cameras that go beyond one command: the shutter step of
// legacy cameras and the colour-temperature setting.
#pragma once
#include "channel/channel_runtime.hpp"

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <memory>

namespace tavrin::channel {

// Moves a legacy camera's shutter one step up or down its step table: writes
// the new step and its label at once, then sends it (OSH). A failure leaves
// them as written.
boost::asio::awaitable<void> step_aw_legacy_shutter(std::shared_ptr<ChannelRuntime> runtime,
                                                    std::shared_ptr<transport::AwTarget> target, bool up);

// Sets a legacy camera's colour temperature to the table entry `index`
// (limited to 120): stores its Kelvin value, sends it (OSD:B1) and publishes.
// A camera that is not legacy is left alone: nothing is stored, sent or
// published.
boost::asio::awaitable<void> step_aw_color_temperature(std::shared_ptr<ChannelRuntime> runtime,
                                                       std::shared_ptr<transport::AwTarget> target,
                                                       std::uint32_t index);

}  // namespace tavrin::channel

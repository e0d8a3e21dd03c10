// The one-line steps of an action on a channel: writing a value into the
// cached state before the camera is told (the applier publishes later), the
// picture settings that are stored and then sent, and reading the channel's
// configuration and AW target. Each holds a lock only for its own copy or
// write, never across a camera exchange.
#pragma once
#include "channel/planning/channel_step.hpp"
#include "channel/runtime/channel_runtime.hpp"
#include "transport/visca/visca_packet.hpp"

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

namespace tavrin::channel {

// Writes one field of the cached state (the camera's settings are fields of a base).
template <typename Field, typename Owner, typename Value>
  requires std::is_base_of_v<Owner, ChannelState>
boost::asio::awaitable<void> store_state_field(std::shared_ptr<ChannelRuntime> runtime, Field Owner::*field,
                                               Value value) {
  (runtime->state).*field = std::move(value);
  co_return;
}

// The label of an AW gain code: "AGC" for 128, "<code - 8>dB" for 8..50,
// otherwise "0x" and the code in lower-case hex.
std::string aw_gain_label(std::uint32_t code);

// Writes an AW gain code into gainRaw and its label into gainLabel.
std::function<void(ChannelState&)> store_aw_gain(std::uint32_t code);

// A recalled preset becomes lastPreset; a cleared one is forgotten only when
// it is lastPreset. Storing a preset leaves lastPreset alone.
std::function<void(ChannelState&)> store_preset_recalled(std::int32_t preset);
std::function<void(ChannelState&)> store_preset_cleared(std::int32_t preset);

// A VISCA picture setting: where the state keeps it, how it is sent, and the
// reading that reads it back.
struct PictureSetting {
  std::int32_t ChannelState::*field;
  transport::ViscaPacket (*build)(int value);
  ReadingKind reading;
};

extern const PictureSetting kBrightnessSetting;
extern const PictureSetting kContrastSetting;
extern const PictureSetting kSaturationSetting;
extern const PictureSetting kSharpnessSetting;
extern const PictureSetting kKatoSharpnessSetting;
extern const PictureSetting kHueSetting;

// Clamps the value to 0..100, stores it, and sends it as a command that
// changes the setting's reading; the step publishes after the send.
ChannelStep picture_value_step(PictureSetting setting, std::int32_t value);

// The same step, without the publication after the send.
boost::asio::awaitable<void> apply_picture_value(std::shared_ptr<ChannelRuntime> runtime,
                                                 PictureSetting setting, std::int32_t value);

// A copy of the channel's configuration.
boost::asio::awaitable<desk::ChannelConfig> read_channel_config(std::shared_ptr<ChannelRuntime> runtime);

// The channel's AW target, or none while it has no AW session: a new shared
// reference, so that a disconnect meanwhile does not pull it from under the
// exchange.
boost::asio::awaitable<std::shared_ptr<transport::AwTarget>> current_link(std::shared_ptr<ChannelRuntime> runtime);

// The channel's ONVIF or camcorder session, or none while it has none: a new
// shared reference, as above.
boost::asio::awaitable<std::shared_ptr<transport::OnvifSession>> current_onvif_session(
    std::shared_ptr<ChannelRuntime> runtime);
boost::asio::awaitable<std::shared_ptr<transport::HcropSession>> current_hcrop_session(
    std::shared_ptr<ChannelRuntime> runtime);

// Sends one VISCA packet as a command through the send path.
boost::asio::awaitable<void> send_single_command(transport::ViscaPacket packet, std::shared_ptr<ChannelRuntime> runtime,
                                                 std::optional<ReadingKind> reading);

}  // namespace tavrin::channel

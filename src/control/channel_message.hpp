// The channel message that control-port clients see of one channel, and the
// labels it derives from the camera's codes.
#pragma once
#include "channel/channel_state.hpp"
#include "desk/desk.hpp"
#include "tally/tally_snapshot.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::control {

// Fields in the order of the message's JSON form.
struct ChannelMessage {
  std::uint64_t id = 1;  // channel index + 1
  std::string name;
  bool enabled = false;
  channel::ChannelStatus status = channel::ChannelStatus::Offline;
  std::string statusDetail;
  std::optional<tally::TallyState> tally;
  bool recording = false;
  std::uint32_t recordSeconds = 0;
  std::optional<channel::CardStatus> card;
  bool armed = false;
  bool exposureAuto = true;
  std::int32_t iso = 0;
  std::string gainLabel;
  std::string shutter;
  std::int32_t shutterCode = 0;
  std::string wb;
  std::int32_t wbMode = 0;
  std::int32_t colorTemperature = 0;
  std::int32_t redTrim = 0;
  std::int32_t blueTrim = 0;
  bool focusAuto = true;
  std::int32_t focusPosition = 0;
  std::string focusLabel;
  std::optional<double> zoom;
  bool aiTracking = false;
  std::vector<std::int32_t> presetStored;
  std::vector<std::int32_t> presetTracking;
  bool operator==(const ChannelMessage&) const = default;
};

// The channel's tally: none without a tally source or without a tally key
// (blank after trimming); otherwise the state keyed by the trimmed key,
// matched exactly, and off when there is none.
std::optional<tally::TallyState> channel_tally(desk::TallyKind kind, const std::optional<std::string>& key,
                                               const tally::TallyStates& states);

// The camera's shutter label, or one from the low byte of the shutter code.
std::string shutter_label(const channel::ChannelState& state, desk::ProtocolKind kind);
// The camera's white-balance channel, or one from the white-balance mode.
std::string white_balance_label(const channel::ChannelState& state, desk::ProtocolKind kind);
// What turns the camera's red and blue values into trims around 0.
std::int32_t trim_offset(desk::ProtocolKind kind);
// The zoom ratio to one decimal (halves away from zero); none when not finite.
std::optional<double> zoom_to_tenths(double ratio);

// The message of channel `index` from its cached state and desk channel.
ChannelMessage make_channel_message(std::size_t index, const channel::ChannelState& state,
                                    const desk::ChannelConfig& config, std::optional<tally::TallyState> tally);

// {"type":"channel","id":…,…,"presetTracking":[…]}, compact, 28 keys in order.
std::string channel_message_json(const ChannelMessage& message);

}  // namespace tavrin::control

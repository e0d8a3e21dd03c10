// The desk's own records of a channel's presets beside the camera's: what to
// write when a preset is stored or cleared, and what a recall puts back.
#pragma once
#include "channel/channel.hpp"
#include "desk/desk.hpp"

#include <cstdint>
#include <optional>

namespace tavrin::commands {

// Whether the camera kind has a preset of this number to store or clear:
// VISCA cameras 1..255 (the preset byte is the number less one, and FF ends a
// packet), AW 1..100, the others from 1 up.
bool preset_in_camera_range(desk::ProtocolKind kind, std::int32_t preset);

// Records `preset` as stored from the cached state `snapshot`: tracking (on a
// tracking kind), manual focus, the tracking settings (OBSBOT Tail 2 only)
// and the exposure.
void record_stored_preset(desk::ChannelConfig& channel, desk::ProtocolKind kind, const channel::ChannelState& snapshot,
                          std::int32_t preset);

// Removes every record of `preset`.
void forget_preset(desk::ChannelConfig& channel, std::int32_t preset);

using channel::PresetRecall;

// What recalling `preset` puts back; the exposure only when the channel
// recalls exposure.
PresetRecall gather_preset_recall(const desk::ChannelConfig& channel, std::int32_t preset);

}  // namespace tavrin::commands

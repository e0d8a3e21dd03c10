// Applying one VISCA reading reply to a channel's cached state: the decoded
// value goes into its field (unless the reading is held) and the reading's
// text into the diagnostics feedback.
#pragma once
#include "channel/channel_state.hpp"
#include "desk/desk.hpp"
#include "transport/visca/visca_inquiry.hpp"

#include <cstdint>
#include <span>
#include <string>

namespace tavrin::channel {

// The value of a reply's data bytes: the low nibble of each, most significant
// first, kept to 32 bits (0p 0q 0r 0s gives 0xpqrs). No bytes give 0.
std::int32_t decode_visca_nibbles(std::span<const std::uint8_t> data);

// What applying a reading did beyond the state itself.
struct ReadingEffects {
  bool wb_manual = false;          // the white-balance manual flag afterwards
  bool recording_stopped = false;  // the camera stopped recording on its own
};

// Applies the reply to `state`: stores the decoded value where the reading
// keeps it (some readings store also when held, or only in range) and sets
// the reading's feedback text. `wb_manual` is the channel's flag as it stands.
ReadingEffects apply_camera_reading(ChannelState& state, transport::ViscaInquiryKind kind,
                                    std::span<const std::uint8_t> data, bool held, desk::ProtocolKind protocol,
                                    bool wb_manual);

// The exposure compensation of an index (9 is 0 EV, one step a third of a
// stop): "0.0", or a signed value with one decimal ("+0.3", "-1.0").
std::string exposure_compensation_label(std::int32_t index);

}  // namespace tavrin::channel

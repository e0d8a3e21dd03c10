// The value ranges of the manual red/blue gains and of the VISCA shutter
// codes, by camera kind.
#pragma once
#include "desk/desk.hpp"

#include <cstdint>
#include <string_view>

namespace tavrin::channel {

// A red or blue gain's lowest and highest value, and the value both take in
// place of an untouched pair (18 and 18) when the manual R/B mode starts.
struct RbGainRange {
  std::int32_t lowest;
  std::int32_t neutral;
  std::int32_t highest;
};

RbGainRange rb_gain_range(desk::ProtocolKind kind);

// Kato Vision cameras count exposure-time codes 0..11; every other kind
// shutter codes 9..34.
struct ShutterCodeRange {
  std::int32_t lowest;
  std::int32_t highest;
};

ShutterCodeRange shutter_code_range(desk::ProtocolKind kind);

// The text of a code on the kind's scale; a code outside it gives "—".
std::string_view shutter_code_label(desk::ProtocolKind kind, std::int32_t code);

}  // namespace tavrin::channel

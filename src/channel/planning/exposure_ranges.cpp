/*
 * Gives each camera kind's manual red/blue gain range and shutter code range, and the label of a
 * shutter code. shutter_code_label checks the code against shutter_code_range and then picks its
 * label table. Both use takes_exposure_time_codes to choose, so the range and the table always
 * belong to the same scale.
 */
#include "channel/planning/exposure_ranges.hpp"

#include "transport/visca/visca_exposure.hpp"

namespace tavrin::channel {

using desk::ProtocolKind;

RbGainRange rb_gain_range(ProtocolKind kind) {
  switch (kind) {
    case ProtocolKind::ObsbotTail2:
      return {2, 18, 34};
    case ProtocolKind::PanasonicAW:
      return {-150, 0, 150};
    case ProtocolKind::PanasonicHcRop:
      return {-30, 0, 30};
    case ProtocolKind::GenericVisca:
    case ProtocolKind::KatoVision:
    case ProtocolKind::Onvif:
    case ProtocolKind::ObsbotTailAir:
      break;
  }
  // Kinds listed above with break, and any enum value outside the switch, get 0..255 with 128 as
  // neutral.
  return {0, 128, 255};
}

namespace {

// Kato Vision cameras take exposure-time codes; the others shutter codes.
bool takes_exposure_time_codes(ProtocolKind kind) {
  switch (kind) {
    case ProtocolKind::KatoVision:
      return true;
    default:
      return false;
  }
}

}  // namespace

ShutterCodeRange shutter_code_range(ProtocolKind kind) {
  if (takes_exposure_time_codes(kind)) return {0, 11};
  return {9, 34};
}

std::string_view shutter_code_label(ProtocolKind kind, std::int32_t code) {
  // Checked before narrowing, so that no far-off code wraps onto the scale.
  const auto range = shutter_code_range(kind);
  if (code < range.lowest || code > range.highest) return "\u2014";
  // The range check has passed, so the code fits a byte without loss (the highest is 34).
  const auto byte = static_cast<std::uint8_t>(code);
  return takes_exposure_time_codes(kind) ? transport::visca_exposure_time_label(byte)
                                         : transport::visca_shutter_label(byte);
}

}  // namespace tavrin::channel

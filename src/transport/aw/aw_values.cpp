/*
 * Formats numbers the way AW commands carry them and maps camera values to labels and limits. The
 * hex and decimal writers share one padding helper, and the pedestal and offset forms shift a
 * clamped value before writing it as three hex digits.
 */
#include "transport/aw/aw_values.hpp"

#include <algorithm>
#include <array>
#include <charconv>

namespace tavrin::transport {

namespace {

// Writes the value with std::to_chars, upper-cases hex letters and left-pads with zeros; a longer
// number is never cut, so 0x1234 with digits 2 stays "1234". Sixteen chars hold any 32-bit value
// in base 10 or 16.
std::string padded(std::uint32_t value, int base, int digits) {
  char text[16];
  auto end = std::to_chars(text, text + sizeof text, value, base).ptr;
  std::string out(text, end);
  for (char& c : out) {
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  }
  if (static_cast<int>(out.size()) < digits) out.insert(0, static_cast<std::size_t>(digits) - out.size(), '0');
  return out;
}

}  // namespace

std::string format_aw_hex(std::uint32_t value, int digits) { return padded(value, 16, digits); }

std::string format_aw_decimal(std::uint32_t value, int digits) { return padded(value, 10, digits); }

std::string format_aw_pedestal(std::int32_t value) {
  // -150 becomes 1898 = "76A", 0 becomes 2048 = "800", and 150 becomes 2198 = "896".
  return format_aw_hex(static_cast<std::uint32_t>(std::clamp(value, -150, 150) + 2048), 3);
}

std::string format_aw_offset(std::int32_t value) {
  // The result spans 0..300: -150 gives "000", 0 gives "096", and 150 gives "12C".
  return format_aw_hex(static_cast<std::uint32_t>(std::clamp(value, -150, 150) + 150), 3);
}

std::string_view aw_shutter_label(std::uint32_t mode, std::uint32_t step) {
  static constexpr std::array<std::string_view, 16> kLabels = {
      "Off",    "?",      "1/60",    "1/100", "1/120", "1/250", "1/500", "1/1000",
      "1/2000", "1/4000", "1/10000", "Sync",  "ELC",   "1/24",  "1/25",  "1/30"};
  // A step past the label table reads "?" and is never used as an index.
  if (step >= kLabels.size()) return "?";
  bool first_table = mode == 2 || mode == 5 || mode == 8 || mode == 17 || mode == 19 || mode == 21;
  // For the listed modes, step 3 reads "1/120", where every other mode reads "1/100".
  if (step == 3 && first_table) return "1/120";
  return kLabels[step];
}

std::int32_t clamp_rb_gain_for_protocol(desk::ProtocolKind kind, std::int32_t value) {
  switch (kind) {
    case desk::ProtocolKind::ObsbotTail2:
      // Tail 2 never yields 1: 0 and below give 0, 1..253 shift up to 2..254, and 254 or more give
      // 255.
      if (value <= 0) return 0;
      if (value >= 254) return 255;
      return value + 1;
    case desk::ProtocolKind::PanasonicAW:
      return std::clamp(value, -150, 150);
    case desk::ProtocolKind::PanasonicHcRop:
      return std::clamp(value, -30, 30);
    default:
      return std::clamp(value, 0, 255);
  }
}

}  // namespace tavrin::transport

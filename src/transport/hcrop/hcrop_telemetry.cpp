/*
 * Decodes the camera's UDP telemetry datagrams into the session's record. take_hcrop_datagram
 * picks a decoder by the first byte and calls it only when enough bytes arrived for the highest
 * offset that decoder reads. It counts every datagram with its true length and type. The status
 * decoder turns big-endian fields into display texts and numbers through the public helpers below,
 * which also work on their own.
 */
#include "transport/hcrop/hcrop_telemetry.hpp"

#include "core/big_endian.hpp"

#include <string>

namespace tavrin::transport {
namespace {

constexpr std::uint8_t type_answer = 0x00;
constexpr std::uint8_t type_status = 0x06;
constexpr std::uint8_t type_paint = 0x0A;
constexpr std::size_t answer_length = 3;
constexpr std::size_t paint_length = 28;
constexpr std::size_t status_length = 63;

// Reads two big-endian bytes as a signed value, so 0xFFFF gives -1 and 0x8000 gives -32768.
std::int16_t i16_at(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::int16_t>(core::big_endian_u16(bytes, offset));
}

std::uint64_t power_of_ten(unsigned exponent) {
  std::uint64_t power = 1;
  while (exponent-- > 0) power *= 10;
  return power;
}

// m × 10^shift, rounded to a whole number with halves away from zero (m ≥ 0).
std::uint64_t scaled_rounded(std::uint64_t m, int shift) {
  if (shift >= 0) return m * power_of_ten(static_cast<unsigned>(shift));
  // Example: m 1234 with shift -2 has divisor 100, so (1234 + 50) / 100 = 12.
  const auto divisor = power_of_ten(static_cast<unsigned>(-shift));
  return (m + divisor / 2) / divisor;
}

void take_answer(HcropTelemetry& record, std::span<const std::uint8_t> datagram) {
  // Any byte other than 0 or 1 leaves the earlier answer as it was.
  if (datagram[2] == 0x00) record.answer = true;
  if (datagram[2] == 0x01) record.answer = false;
}

void take_paint(HcropTelemetry& record, std::span<const std::uint8_t> datagram) {
  // Byte 11 picks the white-balance channel: 1 gives "A", 2 gives "B", and any other value gives
  // "PRE".
  switch (datagram[11]) {
    case 1: record.wb_channel_text = "A"; break;
    case 2: record.wb_channel_text = "B"; break;
    default: record.wb_channel_text = "PRE";
  }
  record.red_gain = i16_at(datagram, 12);
  record.blue_gain = i16_at(datagram, 14);
  record.master_pedestal = i16_at(datagram, 16);
}

void take_status(HcropTelemetry& record, std::span<const std::uint8_t> datagram) {
  // In byte 57, bit 0x40 selects the ISO gain text and bit 0x01 the density form of the ND text.
  // Bit 0x01 of byte 62 makes the colour temperature count in hundreds.
  const std::uint8_t flags = datagram[57];
  record.iris_text = hcrop_iris_text(core::big_endian_u16(datagram, 8));
  record.gain_text = hcrop_gain_text(core::big_endian_u16(datagram, 44), (flags & 0x40) != 0);
  record.shutter_text = hcrop_shutter_text(datagram[48], core::big_endian_u16(datagram, 46), datagram[49]);
  record.nd_text = hcrop_nd_text(datagram[54], (flags & 0x01) != 0);
  record.focus_distance = hcrop_focus_distance(core::big_endian_u16(datagram, 10));
  record.focal_length = hcrop_focal_length(core::big_endian_u16(datagram, 12));
  record.colour_temperature =
      hcrop_colour_temperature(datagram[52], datagram[53], (datagram[62] & 0x01) != 0);
  ++record.status_decoded;
}

}  // namespace

void take_hcrop_datagram(HcropTelemetry& record, std::span<const std::uint8_t> received,
                         std::size_t length) {
  if (received.empty()) return;
  const auto type = received[0];
  const auto size = received.size();
  // A datagram longer than hcrop_datagram_limit is counted but not decoded. Example: a 3000-byte
  // datagram arrives with 2048 bytes in received and a length of 3000.
  if (length <= hcrop_datagram_limit) {
    // Each minimum size covers the highest byte its decoder reads: byte 2 for an answer, byte 17
    // for paint and byte 62 for status. Other types are only counted.
    if (type == type_answer && size >= answer_length) take_answer(record, received);
    if (type == type_paint && size >= paint_length) take_paint(record, received);
    if (type == type_status && size >= status_length) take_status(record, received);
  }
  ++record.datagrams_received;
  record.last_datagram_length = length;
  record.last_datagram_type = type;
}

std::string hcrop_iris_text(std::uint16_t value) {
  if (value == 0) return "OPEN";
  if (value == 0xFFFF) return "CLOSE";
  // The value is in tenths of a stop, so 28 gives "F2.8". 0 and 0xFFFF are the two named ends.
  return "F" + std::to_string(value / 10) + "." + std::to_string(value % 10);
}

std::string hcrop_gain_text(std::uint16_t value, bool iso) {
  // ISO gain is the value times ten, so 80 gives "ISO800". Otherwise the value is signed decibels,
  // so 0xFFFA gives "-6dB".
  if (iso) return "ISO" + std::to_string(std::uint32_t{value} * 10);
  return std::to_string(static_cast<std::int16_t>(value)) + "dB";
}

std::string hcrop_shutter_text(std::uint8_t mode, std::uint16_t value, std::uint8_t fraction) {
  // Example: mode 1 with 250 gives "1/250", mode 3 with 59 and fraction 9 gives "1/59.9", and mode
  // 5 with 180 and 0 gives "180.0deg". Other modes show their number.
  switch (mode) {
    case 0: return "OFF";
    case 1: return "1/" + std::to_string(value);
    case 3:
    case 6: return "1/" + std::to_string(value) + "." + std::to_string(fraction);
    case 5: return std::to_string(value) + "." + std::to_string(fraction) + "deg";
    default: return "mode" + std::to_string(mode);
  }
}

std::string hcrop_nd_text(std::uint8_t value, bool density) {
  if (density) {
    // Hundredths are padded to two digits: 25 gives "0.25", 5 gives "0.05" and 125 gives "1.25".
    const auto hundredths = value % 100;
    return std::to_string(value / 100) + (hundredths < 10 ? ".0" : ".") +
           std::to_string(hundredths);
  }
  if (value == 0) return "OFF";
  return "1/" + std::to_string(value);
}

// High 4 bits exponent e, low 12 bits mantissa m: m × 10^(e − 14) metres,
// rounded to hundredths.
double hcrop_focus_distance(std::uint16_t value) {
  const int exponent = value >> 12;
  // The +2 scales the result to hundredths. Example: 0xC0FA is e 12 and m 250, giving shift 0, so
  // 250 hundredths, or 2.5 m. With e 10 and m 1234, (1234 + 50) / 100 = 12, or 0.12 m.
  const auto hundredths = scaled_rounded(value & 0x0FFFu, exponent - 14 + 2);
  return static_cast<double>(hundredths) / 100.0;
}

// m × 10^(e − 12) millimetres, rounded to four decimals and then to one.
double hcrop_focal_length(std::uint16_t value) {
  const int exponent = value >> 12;
  // Example: e 9 and m 1234 give shift 1, so 12340 ten-thousandths. Rounding by 1000 then gives 12
  // tenths, or 1.2 mm.
  const auto ten_thousandths = scaled_rounded(value & 0x0FFFu, exponent - 12 + 4);
  const auto tenths = scaled_rounded(ten_thousandths, -3);
  return static_cast<double>(tenths) / 10.0;
}

std::uint32_t hcrop_colour_temperature(std::uint8_t high, std::uint8_t low, bool hundreds) {
  // Only the low four bits of high count. High 0x02 and low 0x1C give 540, so 5400 K, or 54000 K
  // with hundreds.
  const std::uint32_t raw = (high & 0x0Fu) * 256u + low;
  return raw * (hundreds ? 100u : 10u);
}

}  // namespace tavrin::transport

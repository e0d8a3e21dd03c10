/*
 * Tests decoding telemetry datagrams into a HcropTelemetry record, and the text helpers that fill
 * its fields. take_hcrop_datagram gets the bytes the receive buffer held and the datagram's real
 * length. It counts each non-empty datagram and notes its type and length. It decodes a known type
 * only when the datagram is long enough for its fields and not longer than hcrop_datagram_limit,
 * and leaves fields that type does not carry as they were. datagram builds a zero-filled datagram
 * with the type in byte 0, and put16 writes big-endian words, so each test sets only the bytes it
 * checks.
 */
#include "transport/hcrop/hcrop_telemetry.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tavrin::transport {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes datagram(std::uint8_t type, std::size_t size) {
  Bytes bytes(size, 0);
  bytes[0] = type;
  return bytes;
}

void put16(Bytes& bytes, std::size_t offset, std::uint16_t value) {
  bytes[offset] = static_cast<std::uint8_t>(value >> 8);
  bytes[offset + 1] = static_cast<std::uint8_t>(value);
}

// A datagram the receive buffer held whole.
void take_whole(HcropTelemetry& record, const Bytes& bytes) {
  take_hcrop_datagram(record, bytes, bytes.size());
}

// Iris is in tenths of an f-number, so 28 gives F2.8 and 5 gives F0.5, with 0 and 0xFFFF as the
// two end words.
TEST(HcropTelemetryText, Iris) {
  EXPECT_EQ(hcrop_iris_text(0), "OPEN");
  EXPECT_EQ(hcrop_iris_text(0xFFFF), "CLOSE");
  EXPECT_EQ(hcrop_iris_text(28), "F2.8");
  EXPECT_EQ(hcrop_iris_text(110), "F11.0");
  EXPECT_EQ(hcrop_iris_text(5), "F0.5");
}

// In dB mode the word is signed, so 0xFFFD is -3. In ISO mode it is unsigned and multiplied by
// ten, so 0x0050 = 80 gives ISO800.
TEST(HcropTelemetryText, Gain) {
  EXPECT_EQ(hcrop_gain_text(0xFFFD, false), "-3dB");
  EXPECT_EQ(hcrop_gain_text(6, false), "6dB");
  EXPECT_EQ(hcrop_gain_text(0x0050, true), "ISO800");
  EXPECT_EQ(hcrop_gain_text(0xFFFF, true), "ISO655350");
}

// Modes 1, 3 and 6 print a fraction of a second, with 3 and 6 adding the extra digit, and mode 5
// prints an angle. Every other mode prints its number.
TEST(HcropTelemetryText, Shutter) {
  struct Case {
    std::uint8_t mode;
    std::uint16_t value;
    std::uint8_t fraction;
    std::string_view text;
  };
  const Case cases[] = {
      {0, 100, 0, "OFF"},      {1, 100, 0, "1/100"}, {3, 60, 2, "1/60.2"},
      {5, 180, 0, "180.0deg"}, {6, 48, 5, "1/48.5"}, {2, 100, 0, "mode2"},
      {4, 1, 1, "mode4"},      {7, 1, 1, "mode7"},   {255, 0, 0, "mode255"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(hcrop_shutter_text(c.mode, c.value, c.fraction), c.text) << int{c.mode};
}

// With the flag the value is in hundredths, and 0 prints 0.00 rather than OFF.
TEST(HcropTelemetryText, Nd) {
  EXPECT_EQ(hcrop_nd_text(0, false), "OFF");
  EXPECT_EQ(hcrop_nd_text(16, false), "1/16");
  EXPECT_EQ(hcrop_nd_text(25, true), "0.25");
  EXPECT_EQ(hcrop_nd_text(0, true), "0.00");
  EXPECT_EQ(hcrop_nd_text(205, true), "2.05");
}

// The cases read the low 12 bits scaled by a power of ten set by the top nibble. For focus, 0xC096
// is 150 read as 1.5 and rounds to two decimals. For focal length, 0xB0FA is 250 read as 25.0 and
// rounds to one decimal.
TEST(HcropTelemetryText, FocusAndFocalLength) {
  EXPECT_DOUBLE_EQ(hcrop_focus_distance(0xC096), 1.5);
  EXPECT_DOUBLE_EQ(hcrop_focus_distance(0xF001), 10.0);
  EXPECT_DOUBLE_EQ(hcrop_focus_distance(0xB005), 0.01);  // 0.005 rounds away from zero
  EXPECT_DOUBLE_EQ(hcrop_focus_distance(0xB004), 0.0);
  EXPECT_DOUBLE_EQ(hcrop_focus_distance(0x0FFF), 0.0);
  EXPECT_DOUBLE_EQ(hcrop_focal_length(0xB0FA), 25.0);
  EXPECT_DOUBLE_EQ(hcrop_focal_length(0xC123), 291.0);
  EXPECT_DOUBLE_EQ(hcrop_focal_length(0x9000 | 4050), 4.1);  // 4.05 rounds away from zero
  EXPECT_DOUBLE_EQ(hcrop_focal_length(0x9000 | 4049), 4.0);
  EXPECT_DOUBLE_EQ(hcrop_focal_length(0x7000 | 4095), 0.0);
}

// The low nibble of the first byte and the second byte form 0x230 = 560. That is multiplied by 10,
// or by 100 with the flag. The upper nibble is ignored, as 0xF2 shows.
TEST(HcropTelemetryText, ColourTemperature) {
  EXPECT_EQ(hcrop_colour_temperature(0x12, 0x30, false), 5600u);
  EXPECT_EQ(hcrop_colour_temperature(0x12, 0x30, true), 56000u);
  EXPECT_EQ(hcrop_colour_temperature(0xF2, 0x30, false), 5600u);
}

// Fields sit at iris 8, focus 10, focal length 12, gain 44, shutter value 46 and mode 48, colour
// temperature 52 and 53, and ND 54. Byte 57 holds 0x40, and the cases read gain as ISO while ND
// and colour temperature stay in their plain forms.
TEST(HcropTelemetryDatagram, StatusDecodedFrom63Bytes) {
  Bytes status = datagram(0x06, 63);
  put16(status, 8, 28);
  put16(status, 10, 0xC096);
  put16(status, 12, 0xB0FA);
  put16(status, 44, 0x0050);
  put16(status, 46, 100);
  status[48] = 1;
  status[52] = 0x12;
  status[53] = 0x30;
  status[54] = 16;
  status[57] = 0x40;

  // These fields are pre-filled to show that a status decode leaves alone the fields it does not
  // carry.
  HcropTelemetry record;
  record.problem = "heartbeat failed: x";
  record.heartbeats_sent = 3;
  record.wb_channel_text = "A";
  record.red_gain = 4;
  record.answer = true;

  // At 62 bytes the datagram is still counted with its type and length, but no field is decoded.
  take_whole(record, Bytes(status.begin(), status.end() - 1));
  EXPECT_EQ(record.status_decoded, 0u);
  EXPECT_EQ(record.iris_text, "");
  EXPECT_EQ(record.datagrams_received, 1u);
  EXPECT_EQ(record.last_datagram_length, 62u);
  EXPECT_EQ(record.last_datagram_type, 6);

  take_whole(record, status);
  EXPECT_EQ(record.status_decoded, 1u);
  EXPECT_EQ(record.datagrams_received, 2u);
  EXPECT_EQ(record.last_datagram_length, 63u);
  EXPECT_EQ(record.iris_text, "F2.8");
  EXPECT_EQ(record.gain_text, "ISO800");
  EXPECT_EQ(record.shutter_text, "1/100");
  EXPECT_EQ(record.nd_text, "1/16");
  EXPECT_DOUBLE_EQ(record.focus_distance, 1.5);
  EXPECT_DOUBLE_EQ(record.focal_length, 25.0);
  EXPECT_EQ(record.colour_temperature, 5600u);
  // What a status datagram does not carry stays.
  EXPECT_EQ(record.problem, "heartbeat failed: x");
  EXPECT_EQ(record.heartbeats_sent, 3u);
  EXPECT_EQ(record.wb_channel_text, "A");
  EXPECT_EQ(record.red_gain, 4);
  EXPECT_EQ(record.answer, true);
}

// Channel byte 11 maps 0, 1 and 2 to PRE, A and B. Gains and pedestal are signed words, so 0xFFE2
// is -30 and 0x8000 is -32768. At 27 bytes nothing is decoded.
TEST(HcropTelemetryDatagram, PaintValuesFrom28Bytes) {
  Bytes paint = datagram(0x0A, 28);
  paint[11] = 3;
  put16(paint, 12, 0xFFE2);
  put16(paint, 14, 12);
  put16(paint, 16, 0x8000);

  HcropTelemetry record;
  take_whole(record, Bytes(paint.begin(), paint.end() - 1));
  EXPECT_EQ(record.wb_channel_text, "");
  EXPECT_EQ(record.red_gain, std::nullopt);
  EXPECT_EQ(record.datagrams_received, 1u);

  take_whole(record, paint);
  EXPECT_EQ(record.wb_channel_text, "PRE");
  EXPECT_EQ(record.red_gain, -30);
  EXPECT_EQ(record.blue_gain, 12);
  EXPECT_EQ(record.master_pedestal, -32768);
  EXPECT_EQ(record.status_decoded, 0u);

  for (const auto& [channel, text] : {std::pair{1, "A"}, std::pair{2, "B"}, std::pair{0, "PRE"}}) {
    paint[11] = static_cast<std::uint8_t>(channel);
    take_whole(record, paint);
    EXPECT_EQ(record.wb_channel_text, text);
  }
}

// Byte 2 of an answer datagram sets answer to true for 0 and false for 1. Any other value, or a
// datagram too short to have byte 2, leaves answer unchanged, which is nullopt at first.
TEST(HcropTelemetryDatagram, AnswerFlag) {
  HcropTelemetry record;
  Bytes answer = datagram(0x00, 3);
  answer[2] = 2;
  take_whole(record, answer);
  EXPECT_EQ(record.answer, std::nullopt);
  answer[2] = 0;
  take_whole(record, answer);
  EXPECT_EQ(record.answer, true);
  answer[2] = 1;
  take_whole(record, answer);
  EXPECT_EQ(record.answer, false);
  answer[2] = 2;
  take_whole(record, answer);
  EXPECT_EQ(record.answer, false);
  take_whole(record, Bytes{0x00, 0x00});
  EXPECT_EQ(record.answer, false);
  EXPECT_EQ(record.datagrams_received, 5u);
  EXPECT_EQ(record.last_datagram_length, 2u);
}

TEST(HcropTelemetryDatagram, OtherTypesAndOverlongAreCountedNotDecoded) {
  HcropTelemetry record;
  // An empty datagram is not counted at all.
  take_whole(record, Bytes{});
  EXPECT_EQ(record.datagrams_received, 0u);

  take_whole(record, datagram(0x42, 100));
  EXPECT_EQ(record.datagrams_received, 1u);
  EXPECT_EQ(record.last_datagram_type, 0x42);

  // Longer than the receive buffer: its first bytes and its real length.
  Bytes overlong = datagram(0x06, hcrop_datagram_limit + 100);
  overlong[8] = 1;
  // The buffer holds a full status, but the real length is past hcrop_datagram_limit, so the
  // datagram is only counted.
  take_hcrop_datagram(record, std::span(overlong).first(hcrop_datagram_limit), overlong.size());
  EXPECT_EQ(record.status_decoded, 0u);
  EXPECT_EQ(record.iris_text, "");
  EXPECT_EQ(record.datagrams_received, 2u);
  EXPECT_EQ(record.last_datagram_length, hcrop_datagram_limit + 100);

  overlong.resize(hcrop_datagram_limit);
  // Cut to exactly the limit, the datagram decodes. Byte 8 = 1 is the high byte of the iris word,
  // so iris is 256 and reads F25.6.
  take_whole(record, overlong);
  EXPECT_EQ(record.status_decoded, 1u);
  EXPECT_EQ(record.iris_text, "F25.6");
  EXPECT_EQ(record.last_datagram_length, hcrop_datagram_limit);
}

}  // namespace
}  // namespace tavrin::transport

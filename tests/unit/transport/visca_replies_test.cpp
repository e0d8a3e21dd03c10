/*
 * Tests the reply side of VISCA and VISCA over IP. Each ViscaInquiryKind maps by index to a name
 * and an inquiry packet; parse_visca_reply sorts a message into an acknowledgement, a completion
 * with its data, an error reply or raw bytes; format_visca_error gives text for each failure;
 * encapsulate_visca and read_visca_ip_datagram write and read an eight-byte header of type,
 * payload length and sequence number.
 */
#include <gtest/gtest.h>

#include "support/hex.hpp"
#include "transport/visca/visca_inquiry.hpp"
#include "transport/visca/visca_over_ip.hpp"
#include "transport/visca/visca_reply.hpp"

namespace tavrin::transport {
namespace {

using test::hex_bytes;
using test::hex_text;

TEST(ViscaInquiry, EveryKindHasItsPacketAndName) {
  const std::vector<std::tuple<ViscaInquiryKind, const char*, const char*>> table = {
      {ViscaInquiryKind::PanTiltPosition, "PanTiltPosition", "81 09 06 12 FF"},
      {ViscaInquiryKind::ZoomPosition, "ZoomPosition", "81 09 04 47 FF"},
      {ViscaInquiryKind::FocusMode, "FocusMode", "81 09 04 38 FF"},
      {ViscaInquiryKind::FocusPosition, "FocusPosition", "81 09 04 48 FF"},
      {ViscaInquiryKind::ExposureMode, "ExposureMode", "81 09 04 39 FF"},
      {ViscaInquiryKind::Shutter, "Shutter", "81 09 04 4A FF"},
      {ViscaInquiryKind::Gain, "Gain", "81 09 04 4C FF"},
      {ViscaInquiryKind::Iris, "Iris", "81 09 04 4B FF"},
      {ViscaInquiryKind::Backlight, "Backlight", "81 09 04 33 FF"},
      {ViscaInquiryKind::ExposureCompensation, "ExposureCompensation", "81 09 04 4E FF"},
      {ViscaInquiryKind::Flicker, "Flicker", "81 09 04 55 FF"},
      {ViscaInquiryKind::ImageStyle, "ImageStyle", "81 09 04 40 FF"},
      {ViscaInquiryKind::Brightness, "Brightness", "81 09 04 4D FF"},
      {ViscaInquiryKind::Contrast, "Contrast", "81 09 04 A2 FF"},
      {ViscaInquiryKind::Saturation, "Saturation", "81 09 04 A3 FF"},
      {ViscaInquiryKind::Sharpness, "Sharpness", "81 09 04 A4 FF"},
      {ViscaInquiryKind::Hue, "Hue", "81 09 04 A5 FF"},
      {ViscaInquiryKind::WhiteBalanceMode, "WhiteBalanceMode", "81 09 04 35 FF"},
      {ViscaInquiryKind::RedGain, "RedGain", "81 09 04 43 FF"},
      {ViscaInquiryKind::BlueGain, "BlueGain", "81 09 04 44 FF"},
      {ViscaInquiryKind::ColorTemperature, "ColorTemperature", "81 09 04 20 FF"},
      {ViscaInquiryKind::Record, "Record", "81 09 04 66 FF"},
      {ViscaInquiryKind::Orientation, "Orientation", "81 09 04 67 FF"},
      {ViscaInquiryKind::AiTracking, "AiTracking", "81 09 8E 00 FF"},
      {ViscaInquiryKind::TrackMode, "TrackMode", "81 09 8E 01 FF"},
      {ViscaInquiryKind::TrackSpeed, "TrackSpeed", "81 09 8E 02 FF"},
      {ViscaInquiryKind::AutoZoom, "AutoZoom", "81 09 8E 03 FF"},
      {ViscaInquiryKind::OnlyMe, "OnlyMe", "81 09 8E 04 FF"},
      {ViscaInquiryKind::AiTrackingGeneric, "AiTrackingGeneric", "81 09 7E 04 3A FF"},
      {ViscaInquiryKind::FlickerKato, "FlickerKato", "81 09 04 32 FF"},
      {ViscaInquiryKind::SharpnessKato, "SharpnessKato", "81 09 04 42 FF"},
  };
  // The table must list every kind in enum order, since the loop checks that row i holds the kind
  // with value i.
  ASSERT_EQ(table.size(), static_cast<std::size_t>(kViscaInquiryKindCount));
  for (int i = 0; i < kViscaInquiryKindCount; ++i) {
    const auto& [kind, name, packet] = table[i];
    EXPECT_EQ(static_cast<int>(kind), i);
    EXPECT_EQ(visca_inquiry_name(kind), name);
    EXPECT_EQ(hex_text(build_visca_inquiry(kind).bytes()), packet) << name;
    EXPECT_TRUE(build_visca_inquiry(kind).is_inquiry());
  }
  // Value 31, one past the last kind, has no name but still builds the same packet as
  // AiTrackingGeneric.
  const auto outside = static_cast<ViscaInquiryKind>(31);
  EXPECT_EQ(hex_text(build_visca_inquiry(outside).bytes()), "81 09 7E 04 3A FF");
  EXPECT_EQ(visca_inquiry_name(outside), "");
}

TEST(ViscaReplyParse, ClassifiesEveryShape) {
  // The second byte picks the shape: 4y gives an acknowledgement holding y, 51 a bare completion,
  // 50 a completion holding the bytes before the final FF, an inner FF included, and 60 or 61 an
  // error holding the third byte, or 00 when it is missing. Anything shorter than two bytes, or
  // with another second byte, comes back whole as raw bytes.
  const std::vector<std::pair<const char*, ViscaReply>> table = {
      {"90 41 FF", ViscaAck{1}},
      {"90 42 FF", ViscaAck{2}},
      {"90 51 FF", ViscaCompletion{}},
      {"90 50 02 FF", ViscaCompletion{{0x02}}},
      {"90 50 0F FF 0A FF", ViscaCompletion{{0x0F, 0x0A}}},
      {"90 60 02 FF", ViscaErrorReply{0x02}},
      {"90 61 41 FF", ViscaErrorReply{0x41}},
      {"90 60 FF", ViscaErrorReply{0xFF}},
      {"90 60", ViscaErrorReply{0x00}},
      {"90", ViscaRaw{{0x90}}},
      {"", ViscaRaw{}},
      {"90 38 FF", ViscaRaw{{0x90, 0x38, 0xFF}}},
      {"A0 FF", ViscaRaw{{0xA0, 0xFF}}},
      {"00 41 FF", ViscaAck{1}},  // the address byte is not examined
  };
  for (const auto& [message, expected] : table)
    EXPECT_EQ(parse_visca_reply(hex_bytes(message)), expected) << message;
}

TEST(ViscaErrorText, NamesEveryFailure) {
  // Camera codes 01 to 05 and 41 have their own text; any other code shows as 0x and two uppercase
  // hex digits.
  const std::vector<std::pair<ViscaError, const char*>> table = {
      {ViscaError::not_connected(), "Not connected"},
      {ViscaError::no_reply(), "No reply from camera"},
      {ViscaError::malformed(), "Malformed reply"},
      {ViscaError::camera(0x01), "Message length error"},
      {ViscaError::camera(0x02), "Syntax error \u2014 command not supported"},
      {ViscaError::camera(0x03), "Command buffer full"},
      {ViscaError::camera(0x04), "Command cancelled"},
      {ViscaError::camera(0x05), "No such socket"},
      {ViscaError::camera(0x41), "Command not executable in this mode"},
      {ViscaError::camera(0x00), "Camera error 0x00"},
      {ViscaError::camera(0x7A), "Camera error 0x7A"},
      {ViscaError::camera(0xFF), "Camera error 0xFF"},
  };
  for (const auto& [error, text] : table) EXPECT_EQ(format_visca_error(error), text);
}

// The header is two type bytes, a big-endian two-byte payload length and a big-endian four-byte
// sequence number, then the payload: Command is 01 00, Inquiry 01 10, Reply 01 11, DeviceSetting
// 01 20, Control 02 00 and ControlReply 02 01.
TEST(ViscaOverIp, HeaderCarriesTypeLengthAndSequence) {
  const auto home = hex_bytes("81 01 06 04 FF");
  EXPECT_EQ(hex_text(encapsulate_visca(hex_bytes("01"), 0, ViscaPayloadType::Control)),
            "02 00 00 01 00 00 00 00 01");
  EXPECT_EQ(hex_text(encapsulate_visca(home, 1, ViscaPayloadType::Command)),
            "01 00 00 05 00 00 00 01 81 01 06 04 FF");
  EXPECT_EQ(hex_text(encapsulate_visca(hex_bytes("81 09 04 39 FF"), 0x01020304, ViscaPayloadType::Inquiry)),
            "01 10 00 05 01 02 03 04 81 09 04 39 FF");
  EXPECT_EQ(hex_text(encapsulate_visca({}, 0xFFFFFFFF, ViscaPayloadType::Reply)), "01 11 00 00 FF FF FF FF");
  EXPECT_EQ(hex_text(encapsulate_visca({}, 7, ViscaPayloadType::DeviceSetting)), "01 20 00 00 00 00 00 07");
  EXPECT_EQ(hex_text(encapsulate_visca({}, 7, ViscaPayloadType::ControlReply)), "02 01 00 00 00 00 00 07");
  // Only the low 16 bits of the length fit the header.
  const std::vector<std::uint8_t> long_payload(0x10003, 0x00);
  // A 0x10003-byte payload is still sent in full, but its length field reads 00 03.
  const auto datagram = encapsulate_visca(long_payload, 0, ViscaPayloadType::Command);
  EXPECT_EQ(datagram.size(), long_payload.size() + 8);
  EXPECT_EQ(hex_text(std::span(datagram).first(4)), "01 00 00 03");
}

TEST(ViscaOverIp, ReadsReplyDatagrams) {
  using Kind = ViscaIpDatagram::Kind;
  struct Case {
    const char* datagram;
    Kind kind;
    const char* payload;
  };
  // With 5 passed in, a reply numbered 5 is a Message and one numbered 4 is Stale; a ControlReply,
  // an unknown type or anything shorter than the header is Ignored with an empty payload.
  const std::vector<Case> table = {
      {"01 11 00 03 00 00 00 05 90 51 FF", Kind::Message, "90 51 FF"},
      {"01 11 00 03 00 00 00 04 90 51 FF", Kind::Stale, "90 51 FF"},
      {"01 00 00 03 00 00 00 05 90 51 FF", Kind::Message, "90 51 FF"},
      {"01 10 00 03 00 00 00 05 90 51 FF", Kind::Message, "90 51 FF"},
      {"01 20 00 03 00 00 00 05 90 51 FF", Kind::Message, "90 51 FF"},
      {"02 00 00 03 00 00 00 05 90 51 FF", Kind::Message, "90 51 FF"},
      {"02 01 00 01 00 00 00 05 01", Kind::Ignored, ""},
      {"03 00 00 03 00 00 00 05 90 51 FF", Kind::Ignored, ""},
      {"01 11 00 03 00 00 00", Kind::Ignored, ""},
      // The header's length cuts trailing bytes; a length past the end is cut to it.
      {"01 11 00 03 00 00 00 05 90 51 FF 00 00", Kind::Message, "90 51 FF"},
      {"01 11 00 40 00 00 00 05 90 41 FF", Kind::Message, "90 41 FF"},
      {"01 11 00 00 00 00 00 05", Kind::Message, ""},
  };
  for (const auto& c : table) {
    const auto bytes = hex_bytes(c.datagram);
    const ViscaIpDatagram read = read_visca_ip_datagram(bytes, 5);
    EXPECT_EQ(read.kind, c.kind) << c.datagram;
    EXPECT_EQ(hex_text(read.payload), c.payload) << c.datagram;
  }
}

}  // namespace
}  // namespace tavrin::transport

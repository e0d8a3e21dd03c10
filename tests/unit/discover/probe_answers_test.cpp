/*
 * Tests the byte-level side of discovery: the probe requests sent, and the parsers that decide
 * whether an answer counts. It also covers NonceWatch's streaming search for a tag across received
 * pieces, the hits each builder produces, and the bounds on names read from peers. Answers are
 * written as hex text and turned into bytes, so each case shows exactly what a reply must hold.
 */
#include "discover/peer_name.hpp"
#include "discover/probe_answers.hpp"
#include "discover/probe_hit.hpp"
#include "support/hex.hpp"

#include <gtest/gtest.h>

namespace tavrin::discover {
namespace {

using test::hex_bytes;

TEST(ProbeRequests, BytesOnTheWire) {
  // The UDP request is the bare inquiry below preceded by an eight-byte header.
  EXPECT_EQ(test::hex_text(visca_udp_probe_request()), "01 10 00 05 00 00 00 01 81 09 00 02 FF");
  EXPECT_EQ(test::hex_text(visca_version_inquiry()), "81 09 00 02 FF");
  EXPECT_EQ(hcrop_probe_request(), "<P2Control><Login>tavrin-search</Login></P2Control>");
  // The size pins the request to exactly this text, with nothing after it.
  EXPECT_EQ(hcrop_probe_request().size(), 51u);
}

TEST(ObsbotInfoAnswer, OnlyAStringDevNameInAnObjectCounts) {
  struct Case {
    const char* body;
    std::optional<std::string> name;
  } cases[] = {
      {R"({"dev_name":" Stage Left ","sn":"X"})", "Stage Left"},
      {R"({"dev_name":""})", ""},
      {"{\"dev_name\":\"\\u3000Caméra\\t\"}", "Caméra"},
      {R"({"dev_name":42})", {}},
      {R"({"dev_name":["a"]})", {}},
      {R"({"dev_name":null})", {}},
      {R"(["dev_name"])", {}},
      {R"({"data":{"dev_name":"inner"}})", {}},
      {"<html><body>Not found</body></html>", {}},
      {"", {}},
      {R"({"dev_name":"x")", {}},
  };
  // Only a top-level object with a string dev_name yields a name, trimmed of whitespace including
  // the ideographic space. An empty string still counts as a name, while wrong types, nesting,
  // non-JSON, empty and truncated bodies give none.
  for (const auto& c : cases) EXPECT_EQ(obsbot_device_name(c.body), c.name) << c.body;
}

TEST(AwPowerAnswer, PAndOneDigitInAnyCaseAndQuotes) {
  // Accepted: p in either case and one digit, after trimming whitespace and any number of
  // surrounding quote pairs. A space inside the quotes or between p and the digit fails, as do two
  // digits or another letter.
  for (const char* yes : {"p1", "P1", "\"p1\"", "p1\r\n", " p0 ", "\"\"p3\"\"", "P9"}) {
    EXPECT_TRUE(is_aw_power_answer(yes)) << yes;
  }
  for (const char* no : {"p", "p10", "on", "er1", "", "\"\"", "p 1", "q1", "pa", "\" p1\""}) {
    EXPECT_FALSE(is_aw_power_answer(no)) << no;
  }
}

TEST(ViscaUdpProbeReply, TheVersionCompletionWithAnyPayloadType) {
  struct Case {
    const char* datagram;
    std::optional<std::uint16_t> vendor;
  } cases[] = {
      {"01 11 00 0A 00 00 00 01 90 50 00 01 05 1D 01 00 02 FF", 0x0001},
      {"01 11 00 0A 00 00 00 01 90 50 00 20 05 1D 01 00 02 FF", 0x0020},
      {"02 01 00 0A 00 00 00 01 90 50 00 01 05 1D 01 00 02 FF", 0x0001},  // any of the six types
      {"01 11 00 0A 00 00 00 01 A0 50 00 01 05 1D 01 00 02 FF", {}},
      {"01 00 00 09 00 00 00 07 90 50 00 01 05 1D 01 00 02", 0x0001},     // nine payload bytes suffice
      {"01 11 00 03 00 00 00 01 90 41 FF", {}},                           // acknowledgement
      {"01 11 00 04 00 00 00 01 90 60 02 FF", {}},                        // error
      {"01 11 00 03 00 00 00 01 90 50 00 01 05 1D 01 00 02 FF", {}},     // length field cuts the payload
      {"90 50 00 01 05 1D 01 00 02 FF", {}},                              // raw VISCA, no header
      {"01 12 00 0A 00 00 00 01 90 50 00 01 05 1D 01 00 02 FF", {}},     // not a payload type
      {"01 11 00 0A 00 00 00 01 80 50 00 01 05 1D 01 00 02 FF", {}},     // not from a camera
      {"01 11 00 40 00 00 00 01 90 50 00 01 05", {}},                     // shorter than it says, too short
      {"01 11 00 0A", {}},
      {"", {}},
  };
  // The header must carry one of the payload types and a length covering at least nine bytes of
  // the completion. The payload must begin 90 50, and the vendor comes from the next two bytes, as
  // 00 20 giving 0x0020 shows. A datagram shorter than its length field claims is rejected.
  for (const auto& c : cases) EXPECT_EQ(visca_udp_probe_vendor(hex_bytes(c.datagram)), c.vendor) << c.datagram;
}

TEST(ViscaTcpProbeReply, NineBytesOfCompletionAtTheStart) {
  // Over TCP there is no header, so the completion must start the stream and nine bytes must have
  // arrived; a trailing FF is not required.
  EXPECT_EQ(visca_tcp_probe_vendor(hex_bytes("90 50 00 01 05 1D 01 00 02 FF")), 0x0001);
  EXPECT_EQ(visca_tcp_probe_vendor(hex_bytes("90 50 AB CD 05 1D 01 00 02")), 0xABCD);
  EXPECT_EQ(visca_tcp_probe_vendor(hex_bytes("90 50 00 01 05 1D 01 00")), std::nullopt);
  EXPECT_EQ(visca_tcp_probe_vendor(hex_bytes("90 41 FF 90 50 00 01 05 1D 01 00 02 FF")), std::nullopt);
  EXPECT_EQ(visca_tcp_probe_vendor(hex_bytes("01 11 00 0A 00 00 00 01 90 50 00 01 05 1D 01 00 02 FF")), std::nullopt);
}

TEST(NonceWatch, FindsTheTagAcrossPieces) {
  NonceWatch whole;
  EXPECT_TRUE(whole.take("<P2Control><Nonce>abc</Nonce></P2Control>"));

  NonceWatch split;
  // A tag split across two pieces is still found, so the watch carries earlier input forward.
  EXPECT_FALSE(split.take("<P2Control><No"));
  EXPECT_TRUE(split.take("nce>abc</Nonce>"));

  NonceWatch byte_by_byte;
  const std::string text = std::string(3000, 'x') + "<Nonce>";
  // After 3000 single bytes and all but the last byte of the tag, nothing has matched; the closing
  // byte completes it.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) EXPECT_FALSE(byte_by_byte.take(text.substr(i, 1)));
  EXPECT_TRUE(byte_by_byte.take(">"));

  NonceWatch other;
  EXPECT_FALSE(other.take("<P2Control><Error>Busy</Error></P2Control>"));
  // The search is case-sensitive, and other replies do not match.
  EXPECT_FALSE(other.take("<nonce>"));
}

TEST(ProbeHits, TheTableOfHits) {
  using desk::ProtocolKind;
  using desk::ViscaTransport;
  const std::uint32_t host = 0x0A000002;
  // Each builder fixes the port, transport and protocol kind, and only the ONVIF builder takes a
  // port; the UDP match uses the label as its detail, while the TCP hit derives its own.
  EXPECT_EQ(make_obsbot_hit(host, "Stage Left"),
            (ProbeHit{"Stage Left", "OBSBOT Tail 2", 52381, ViscaTransport::EncapsulatedUDP, ProtocolKind::ObsbotTail2, host}));
  EXPECT_EQ(make_aw_hit(host),
            (ProbeHit{"", "Panasonic AW", 80, ViscaTransport::EncapsulatedUDP, ProtocolKind::PanasonicAW, host}));
  EXPECT_EQ(make_visca_udp_match(host, visca_vendor_label(1)),
            (ProbeHit{"", "Sony-compatible VISCA", 52381, ViscaTransport::EncapsulatedUDP, ProtocolKind::GenericVisca,
                      host}));
  EXPECT_EQ(make_visca_tcp_hit(host, visca_vendor_label(0x20)),
            (ProbeHit{"", "VISCA over TCP", 5678, ViscaTransport::RawTCP, ProtocolKind::GenericVisca, host}));
  EXPECT_EQ(make_hcrop_hit(host), (ProbeHit{"", "Panasonic camcorder (HC ROP)", 49152,
                                                ViscaTransport::EncapsulatedUDP, ProtocolKind::PanasonicHcRop, host}));
  EXPECT_EQ(make_onvif_hit(host, 8080, "Cam 1"),
            (ProbeHit{"Cam 1", "ONVIF", 8080, ViscaTransport::EncapsulatedUDP, ProtocolKind::Onvif, host}));
}

TEST(PeerName, BoundedTextOfCharactersNotBytes) {
  EXPECT_EQ(bounded_peer_name("Stage Left"), "Stage Left");
  // The limit applies to a run of 5000 letters as well.
  EXPECT_EQ(bounded_peer_name(std::string(5000, 'a')), std::string(kPeerNameMaxCharacters, 'a'));
  std::string wide;
  for (int i = 0; i < 100; ++i) wide += "é";
  std::string expected;
  for (std::size_t i = 0; i < kPeerNameMaxCharacters; ++i) expected += "é";
  // The bound counts characters, so 100 two-byte letters give kPeerNameMaxCharacters letters, not
  // half as many.
  EXPECT_EQ(bounded_peer_name(wide), expected);
  // An invalid byte becomes the replacement character rather than being dropped.
  EXPECT_EQ(bounded_peer_name("Cam\xFF" "1"), "Cam\xEF\xBF\xBD" "1");
  // Markup and quotes stay text; the page shows them as they are.
  EXPECT_EQ(bounded_peer_name("<b>\"Cam\"</b>"), "<b>\"Cam\"</b>");
  // The builder applies the same bound to its name.
  EXPECT_EQ(make_obsbot_hit(1, std::string(300, 'n')).name.size(), kPeerNameMaxCharacters);
}

}  // namespace
}  // namespace tavrin::discover

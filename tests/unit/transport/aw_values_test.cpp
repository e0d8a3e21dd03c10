/*
 * Tests the shared value formatters for AW commands, per-protocol clamping of red and blue gain,
 * reading an AW HTTP answer into text or an error, and building a camera's base URL from a typed
 * host. The response helper builds the HttpResponse that read_aw_answer reads, so each case sets
 * only status and body.
 */
#include <gtest/gtest.h>

#include "net/http_client.hpp"
#include "transport/aw/aw_command.hpp"
#include "transport/aw/aw_values.hpp"
#include "net/camera_url.hpp"

namespace tavrin::transport {
namespace {

// Width is a minimum, so 0x1F4 at width 1 still prints all three digits. Pedestal clamps to ±150
// around 0x800, so 999 gives 0x896. Offset clamps the same way but adds 150, so -999 gives 000 and
// 150 gives 0x12C.
TEST(AwValues, WrittenForms) {
  EXPECT_EQ(format_aw_hex(0x0A, 2), "0A");
  EXPECT_EQ(format_aw_hex(0x1F4, 1), "1F4");
  EXPECT_EQ(format_aw_hex(0x96, 3), "096");
  EXPECT_EQ(format_aw_decimal(5, 2), "05");
  EXPECT_EQ(format_aw_decimal(99, 2), "99");
  EXPECT_EQ(format_aw_pedestal(0), "800");
  EXPECT_EQ(format_aw_pedestal(-150), "76A");
  EXPECT_EQ(format_aw_pedestal(999), "896");
  EXPECT_EQ(format_aw_offset(0), "096");
  EXPECT_EQ(format_aw_offset(-999), "000");
  EXPECT_EQ(format_aw_offset(150), "12C");
}

// The same step reads differently by the first argument: step 3 is 1/120 under 2 and 21 but 1/100
// under 3. A step past the table, up to UINT32_MAX, gives "?".
TEST(AwValues, ShutterLabels) {
  EXPECT_EQ(aw_shutter_label(2, 3), "1/120");
  EXPECT_EQ(aw_shutter_label(3, 3), "1/100");
  EXPECT_EQ(aw_shutter_label(21, 3), "1/120");
  EXPECT_EQ(aw_shutter_label(2, 4), "1/120");
  EXPECT_EQ(aw_shutter_label(0, 0), "Off");
  EXPECT_EQ(aw_shutter_label(0, 12), "ELC");
  EXPECT_EQ(aw_shutter_label(5, 15), "1/30");
  EXPECT_EQ(aw_shutter_label(2, 16), "?");
  EXPECT_EQ(aw_shutter_label(3, 0xFFFFFFFF), "?");
}

// One kind adds one to positive values and caps at 255, while 0 and negatives give 0 (253 gives
// 254, INT32_MAX gives 255). Other kinds clamp to ±150 or ±30, and the rest to 0..255.
TEST(AwValues, GainLimitsPerCameraKind) {
  using desk::ProtocolKind;
  struct Case {
    ProtocolKind kind;
    std::int32_t value;
    std::int32_t expected;
  };
  const Case cases[] = {
      {ProtocolKind::ObsbotTail2, -5, 0},      {ProtocolKind::ObsbotTail2, 0, 0},
      {ProtocolKind::ObsbotTail2, 1, 2},       {ProtocolKind::ObsbotTail2, 253, 254},
      {ProtocolKind::ObsbotTail2, 254, 255},   {ProtocolKind::ObsbotTail2, 2147483647, 255},
      {ProtocolKind::PanasonicAW, 200, 150},   {ProtocolKind::PanasonicAW, -200, -150},
      {ProtocolKind::PanasonicAW, 12, 12},     {ProtocolKind::PanasonicHcRop, 31, 30},
      {ProtocolKind::PanasonicHcRop, -31, -30}, {ProtocolKind::GenericVisca, -1, 0},
      {ProtocolKind::Onvif, 256, 255},         {ProtocolKind::ObsbotTailAir, 1, 1},
      {ProtocolKind::KatoVision, 128, 128},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(clamp_rb_gain_for_protocol(c.kind, c.value), c.expected);
  }
}

net::HttpResponse response(unsigned status, std::string body) {
  net::HttpResponse r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

// Outer whitespace and then quote marks are stripped from each end, but spaces inside the quotes
// stay. "er" followed by a digit, in any case, becomes an error chosen by its code, even on a 404,
// while a bare "er" passes. The 500, 401 and 302 cases give "HTTP <status>" whatever the body.
TEST(AwAnswer, TrimsAndTellsCameraErrorsApart) {
  struct Case {
    const char* cgi;
    unsigned status;
    std::string body;
    core::Result<std::string> expected;
  };
  const Case cases[] = {
      {"aw_cam", 200, "  \"p1\"\n", "p1"},
      {"aw_cam", 200, "\xE2\x80\x83\"p1\"\xC2\x85", "p1"},
      {"aw_cam", 200, "\"\" p1 \"\"", " p1 "},
      {"aw_cam", 200, "", ""},
      {"aw_cam", 200, "er", "er"},
      {"aw_cam", 200, "ER3:OSH:FF", core::fail("Value rejected: ER3:OSH:FF")},
      {"aw_ptz", 200, "Er1", core::fail("aw_ptz does not support this command: Er1")},
      {"aw_cam", 200, "\"er2:busy\"\r\n", core::fail("Camera busy: er2:busy")},
      {"aw_cam", 404, "er1", core::fail("aw_cam does not support this command: er1")},
      {"aw_cam", 500, "<html><body>Internal error</body></html>", core::fail("HTTP 500")},
      {"aw_cam", 401, "", core::fail("HTTP 401")},
      {"aw_cam", 302, "p1", core::fail("HTTP 302")},
      {"aw_cam", 204, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(read_aw_answer(c.cgi, response(c.status, c.body)), c.expected);
  }
}

// Hosts are trimmed, IPv6 literals get brackets, and a zone's '%' is escaped as %25. A path, user
// info, query, fragment, inner space, control byte or port makes the call fail, with the trimmed
// text in the message, so a blank host reads "Cannot reach ".
TEST(CameraUrl, HostsAsTheyStandOrRefused) {
  struct Case {
    const char* host;
    core::Result<std::string> expected;
  };
  const Case cases[] = {
      {"10.0.0.5", "http://10.0.0.5:80"},
      {"  cam-1.local\t", "http://cam-1.local:80"},
      {"\xE3\x80\x80" "cam\xC2\xA0", "http://cam:80"},
      {"::1", "http://[::1]:80"},
      {"[2001:db8::7]", "http://[2001:db8::7]:80"},
      {"fe80::1%eth0", "http://[fe80::1%25eth0]:80"},
      {"10.0.0.5/x", core::fail("Cannot reach 10.0.0.5/x")},
      {"user@10.0.0.5", core::fail("Cannot reach user@10.0.0.5")},
      {"cam?x", core::fail("Cannot reach cam?x")},
      {"cam#x", core::fail("Cannot reach cam#x")},
      {"my cam", core::fail("Cannot reach my cam")},
      {"cam\x01", core::fail("Cannot reach cam\x01")},
      {"cam:81", core::fail("Cannot reach cam:81")},
      {"  ", core::fail("Cannot reach ")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    EXPECT_EQ(net::camera_http_base(c.host, 80), c.expected);
  }
}

}  // namespace
}  // namespace tavrin::transport

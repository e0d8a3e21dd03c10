/*
 * Tests readers of ONVIF SOAP answers: number parsing for integer and float fields, fault text,
 * service addresses, profile tokens, PTZ position and imaging settings. Some readers return
 * std::optional, nullopt when the item is absent, and others core::Result with a fixed failure
 * message. Answers come from OnvifDevice builders or the two helpers here, which wrap a fragment
 * in the status or imaging-settings response elements.
 */
#include <gtest/gtest.h>

#include "peers/onvif_device.hpp"
#include "transport/onvif/onvif_reply.hpp"

#include <limits>

namespace tavrin::transport {
namespace {

using test::OnvifDevice;
constexpr auto kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr auto kInt32Min = std::numeric_limits<std::int32_t>::min();

TEST(OnvifNumbers, IntegersAcceptDecimalsRoundedAndHeldInRange) {
  const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
      {"50", 50},          {"50.0", 50},        {"7.5", 8},          {"-7.5", -8},     {"7.49", 7},
      {"+4", 4},           {"007", 7},          {"1e2", 100},        {"2.5E0", 3},     {".5", 1},
      {"5.", 5},           {"-0.4", 0},         {"3000000000", kInt32Max}, {"-3e9", kInt32Min},  {"1e400", kInt32Max},
      {"-1e400", kInt32Min},    {"1e-400", 0},       {"2147483647.4", kInt32Max}, {"-2147483648", kInt32Min},
      {"", std::nullopt},  {"abc", std::nullopt}, {"inf", std::nullopt}, {"NaN", std::nullopt},
      {"0x10", std::nullopt}, {"1e", std::nullopt}, {".", std::nullopt}, {"1 2", std::nullopt},
      {"--1", std::nullopt}, {"1,5", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(parse_soap_integer(text), expected);
  }
}

// Unlike the integer reader, a value that overflows fails instead of saturating, and a trailing
// space is not allowed.
TEST(OnvifNumbers, DoublesMustBeFiniteDecimals) {
  EXPECT_EQ(parse_soap_double("0.5"), 0.5);
  EXPECT_EQ(parse_soap_double("-1"), -1.0);
  EXPECT_EQ(parse_soap_double("+1e-3"), 0.001);
  for (const char* bad : {"", "inf", "-Infinity", "NaN", "1e400", "x", "0.5 "}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(parse_soap_double(bad), std::nullopt);
  }
}

// Reason text is trimmed. A fault with no text, or with an element inside its text, reads "unknown
// fault". Text outside a SOAP envelope gives nullopt even when it says Fault.
TEST(OnvifReply, FaultText) {
  EXPECT_EQ(find_fault_text(OnvifDevice::fault("  Action not supported\n")), "Action not supported");
  EXPECT_EQ(find_fault_text(OnvifDevice::fault(std::nullopt)), "unknown fault");
  EXPECT_EQ(find_fault_text(OnvifDevice::envelope("<a:Fault xmlns:a=\"x\"><a:Reason><a:Text><b/>no</a:Text></a:Reason></a:Fault>")),
            "unknown fault");
  EXPECT_EQ(find_fault_text(OnvifDevice::envelope("<Ok/>")), std::nullopt);
  EXPECT_EQ(find_fault_text("<html><body>Fault</body>"), std::nullopt);
  EXPECT_EQ(find_fault_text("Fault"), std::nullopt);
}

// Spaces, newlines and tabs around the address are dropped. A service the answer lacks, or text
// that is not XML, gives nullopt.
TEST(OnvifReply, ServiceAddressesAreTrimmed) {
  std::string answer = OnvifDevice::capabilities(" \n http://10.0.0.5/onvif/ptz\t\n", "http://10.0.0.5/onvif/media",
                                                 std::nullopt);
  EXPECT_EQ(find_service_xaddr(answer, "PTZ"), "http://10.0.0.5/onvif/ptz");
  EXPECT_EQ(find_service_xaddr(answer, "Media"), "http://10.0.0.5/onvif/media");
  EXPECT_EQ(find_service_xaddr(answer, "Imaging"), std::nullopt);
  EXPECT_EQ(find_service_xaddr("not xml", "PTZ"), std::nullopt);
}

// The profile token comes from the first Profiles element, but the video source is the first
// VideoSourceConfiguration anywhere, here inside the second profile.
TEST(OnvifReply, FirstProfileAndVideoSource) {
  std::string two = OnvifDevice::envelope(
      "<r:GetProfilesResponse xmlns:r=\"m\" xmlns:t=\"s\"><r:Profiles token=\"first\"/>"
      "<r:Profiles token=\"second\"><t:VideoSourceConfiguration token=\"vsc\"/></r:Profiles></r:GetProfilesResponse>");
  auto tokens = read_profile_tokens(two);
  ASSERT_TRUE(tokens.has_value());
  EXPECT_EQ(tokens->profile, "first");
  EXPECT_EQ(tokens->video_source, "vsc");

  // Attribute entities are decoded, so a&amp;b becomes a&b. A missing video source is nullopt
  // rather than an error.
  auto without_source = read_profile_tokens(OnvifDevice::envelope("<Profiles token=\"a&amp;b\"/>"));
  ASSERT_TRUE(without_source.has_value());
  EXPECT_EQ(without_source->profile, "a&b");
  EXPECT_EQ(without_source->video_source, std::nullopt);

  // A Profiles element without a token, no Profiles at all, and an unclosed text outside any
  // envelope all give the no-profile error.
  for (std::string bad : {OnvifDevice::envelope("<Profiles/>"), OnvifDevice::envelope("<Other token=\"x\"/>"),
                          std::string("<Profiles token=\"x\">")}) {
    EXPECT_EQ(read_profile_tokens(bad), core::fail("Camera has no media profile"));
  }
}

// Wraps a Position fragment in the status response elements that read_ptz_position expects.
std::string status_answer(const std::string& position) {
  return OnvifDevice::envelope("<GetStatusResponse><PTZStatus><Position>" + position +
                               "</Position></PTZStatus></GetStatusResponse>");
}

TEST(OnvifReply, PtzPosition) {
  EXPECT_EQ(read_ptz_position(status_answer("<PanTilt x=\"0.5\" y=\"-0.25\"/><Zoom x=\"0.2\"/>")),
            (OnvifPtzPosition{0.5, -0.25, 0.2}));
  // Each case lacks something needed: y, the Zoom element, a numeric x, or PanTilt and Zoom as
  // direct children of Position.
  for (std::string position : {"<PanTilt x=\"0.5\"/><Zoom x=\"0.2\"/>", "<PanTilt x=\"0.5\" y=\"0\"/>",
                               "<PanTilt x=\"a\" y=\"0\"/><Zoom x=\"0\"/>", "<Inner><PanTilt x=\"1\" y=\"1\"/><Zoom x=\"1\"/></Inner>"}) {
    SCOPED_TRACE(position);
    EXPECT_EQ(read_ptz_position(status_answer(position)), core::fail("Unreadable reply"));
  }
  EXPECT_EQ(read_ptz_position("garbage"), core::fail("Unreadable reply"));
}

std::string imaging_answer(const std::string& settings) {
  return OnvifDevice::envelope("<timg:GetImagingSettingsResponse xmlns:timg=\"i\" xmlns:tt=\"s\"><timg:ImagingSettings>" +
                               settings + "</timg:ImagingSettings></timg:GetImagingSettingsResponse>");
}

// Brightness, contrast, saturation and sharpness are required, while exposure, white balance and
// backlight are optional. Contrast " 9 " shows surrounding spaces are allowed.
TEST(OnvifReply, ImagingReading) {
  const std::string scales =
      "<tt:Brightness>8</tt:Brightness><tt:Contrast> 9 </tt:Contrast><tt:ColorSaturation>7</tt:ColorSaturation>"
      "<tt:Sharpness>6</tt:Sharpness>";
  auto full = read_imaging_reading(imaging_answer(
      scales +
      "<tt:Exposure><tt:Mode>AUTO</tt:Mode><tt:Gain>5</tt:Gain><tt:ExposureTime>12</tt:ExposureTime>"
      "<tt:Iris>3</tt:Iris></tt:Exposure><tt:WhiteBalance><tt:Mode>AUTO</tt:Mode><tt:CrGain>140</tt:CrGain>"
      "<tt:CbGain>120</tt:CbGain></tt:WhiteBalance><tt:BacklightCompensation><tt:Mode>ON</tt:Mode>"
      "</tt:BacklightCompensation>"));
  EXPECT_EQ(full, (OnvifImagingReading{8, 9, 7, 6, true, true, 5, 12, 3, true, 140, 120}));

  // Optional values take their defaults; modes are exact.
  auto sparse = read_imaging_reading(imaging_answer(
      scales + "<tt:Exposure><tt:Mode>auto</tt:Mode><tt:Gain>x</tt:Gain></tt:Exposure>"
               "<tt:WhiteBalance><tt:CrGain></tt:CrGain></tt:WhiteBalance>"));
  // Lower-case "auto" reads as not automatic, the "x" gain reads 0, and an empty CrGain and an
  // absent CbGain both read 128.
  EXPECT_EQ(sparse, (OnvifImagingReading{8, 9, 7, 6, false, false, 0, 0, 0, false, 128, 128}));

  // Decimal numbers, as the schema's float type allows, are read rounded.
  auto decimals = read_imaging_reading(imaging_answer(
      "<tt:Brightness>50.0</tt:Brightness><tt:Contrast>9.5</tt:Contrast><tt:ColorSaturation>7</tt:ColorSaturation>"
      "<tt:Sharpness>6</tt:Sharpness><tt:Exposure><tt:Gain>7.5</tt:Gain></tt:Exposure>"));
  // The readings round like parse_soap_integer: 9.5 gives 10 and 7.5 gives 8.
  ASSERT_TRUE(decimals.has_value());
  EXPECT_EQ(decimals->brightness, 50);
  EXPECT_EQ(decimals->contrast, 10);
  EXPECT_EQ(decimals->gain, 8);

  // These fail: missing scales, an empty Brightness element, scales outside ImagingSettings, and
  // text with no envelope.
  for (std::string bad : {imaging_answer("<tt:Brightness>8</tt:Brightness>"),
                          imaging_answer("<tt:Brightness/><tt:Contrast>1</tt:Contrast><tt:ColorSaturation>1"
                                         "</tt:ColorSaturation><tt:Sharpness>1</tt:Sharpness>"),
                          OnvifDevice::envelope(scales), std::string("nope")}) {
    EXPECT_EQ(read_imaging_reading(bad), core::fail("Unreadable reply"));
  }
}

}  // namespace
}  // namespace tavrin::transport

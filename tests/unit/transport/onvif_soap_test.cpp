/*
 * Pins the exact text of the ONVIF SOAP requests: the fixed envelope that wraps every operation,
 * the plain decimal form of numbers, the PTZ and imaging bodies with their escaped tokens, and the
 * setting fragments that nest inside a SetImagingSettings body. Most checks compare whole strings,
 * so any change of spacing, attribute order or prefix fails them. The last test passes each
 * wrapped request to test::xmllint_complaints, which yields an empty string when the checker
 * reports nothing.
 */
#include <gtest/gtest.h>

#include "support/xmllint.hpp"
#include "transport/onvif/onvif_soap.hpp"

#include <limits>

namespace tavrin::transport {
namespace {

TEST(OnvifSoap, EnvelopeHeadAndTail) {
  EXPECT_EQ(kSoapEnvelopeHead.size(), 365u);
  EXPECT_TRUE(kSoapEnvelopeHead.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap:Envelope "));
  EXPECT_TRUE(kSoapEnvelopeHead.ends_with("xmlns:tt=\"http://www.onvif.org/ver10/schema\"><soap:Body>"));
  // soap_envelope adds only the operation text and the closing Body and Envelope tags after the
  // head, so the operation goes in unescaped.
  EXPECT_EQ(soap_envelope("<x/>"), std::string(kSoapEnvelopeHead) + "<x/></soap:Body></soap:Envelope>");
}

TEST(OnvifSoap, NumbersInTheirShortestPlainForm) {
  // Each value must come out with no exponent and the fewest digits that read back to the same
  // double: 1e-7 gives 0.0000001, 1e21 gives twenty-two digits, 1/3 needs sixteen threes and
  // 2/7*7/11 seventeen digits. Whole values lose their point, so 1.0 gives 1 and 0.0 gives 0.
  const std::pair<double, const char*> cases[] = {
      {1.0, "1"},     {0.5, "0.5"},         {-0.25, "-0.25"}, {0.0, "0"},   {-1.0, "-1"},
      {0.1, "0.1"},   {12.0 / 24, "0.5"},   {1e-7, "0.0000001"},            {1e21, "1000000000000000000000"},
      {1.0 / 3, "0.3333333333333333"},      {2.0 / 7 * 7 / 11, "0.18181818181818182"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(format_soap_number(value), text);
}

TEST(OnvifSoap, PtzBodies) {
  // The move and zoom bodies break lines inside Velocity and Position with a newline and fifteen
  // spaces, and the expectations include that whitespace exactly.
  const std::string nl = "\n               ";
  EXPECT_EQ(onvif_continuous_move_body("prof", 0.5, -1, 0),
            "<tptz:ContinuousMove><tptz:ProfileToken>prof</tptz:ProfileToken><tptz:Velocity>" + nl +
                "<tt:PanTilt x=\"0.5\" y=\"-1\" space=\"http://www.onvif.org/ver10/tptz/PanTiltSpaces/VelocityGenericSpace\"/>" +
                nl + "<tt:Zoom x=\"0\" space=\"http://www.onvif.org/ver10/tptz/ZoomSpaces/VelocityGenericSpace\"/>" + nl +
                "</tptz:Velocity></tptz:ContinuousMove>");
  EXPECT_EQ(onvif_absolute_zoom_body("prof", 0.25),
            "<tptz:AbsoluteMove><tptz:ProfileToken>prof</tptz:ProfileToken><tptz:Position>" + nl +
                "<tt:Zoom x=\"0.25\" space=\"http://www.onvif.org/ver10/tptz/ZoomSpaces/PositionGenericSpace\"/>" + nl +
                "</tptz:Position></tptz:AbsoluteMove>");
  EXPECT_EQ(onvif_stop_body("p"),
            "<tptz:Stop><tptz:ProfileToken>p</tptz:ProfileToken><tptz:PanTilt>true</tptz:PanTilt>"
            "<tptz:Zoom>true</tptz:Zoom></tptz:Stop>");
  EXPECT_EQ(onvif_goto_home_body("p"),
            "<tptz:GotoHomePosition><tptz:ProfileToken>p</tptz:ProfileToken></tptz:GotoHomePosition>");
  // Preset numbers go out one lower as both name and token: 3 becomes 2 here, and 1 becomes 0 and
  // 0 becomes -1 in the next two checks.
  EXPECT_EQ(onvif_set_preset_body("p", 3),
            "<tptz:SetPreset><tptz:ProfileToken>p</tptz:ProfileToken><tptz:PresetName>2</tptz:PresetName>"
            "<tptz:PresetToken>2</tptz:PresetToken></tptz:SetPreset>");
  EXPECT_EQ(onvif_goto_preset_body("p", 1),
            "<tptz:GotoPreset><tptz:ProfileToken>p</tptz:ProfileToken><tptz:PresetToken>0</tptz:PresetToken>"
            "</tptz:GotoPreset>");
  EXPECT_EQ(onvif_remove_preset_body("p", 0),
            "<tptz:RemovePreset><tptz:ProfileToken>p</tptz:ProfileToken><tptz:PresetToken>-1</tptz:PresetToken>"
            "</tptz:RemovePreset>");
  // The lowest 32-bit preset gives -2147483649, one below the int32 range, so the decrement does
  // not wrap.
  EXPECT_EQ(onvif_goto_preset_body("p", std::numeric_limits<std::int32_t>::min()),
            "<tptz:GotoPreset><tptz:ProfileToken>p</tptz:ProfileToken><tptz:PresetToken>-2147483649"
            "</tptz:PresetToken></tptz:GotoPreset>");
  // Profile tokens are escaped as XML text, a bare ampersand becoming &amp;.
  EXPECT_EQ(onvif_get_status_body("a&b"),
            "<tptz:GetStatus><tptz:ProfileToken>a&amp;b</tptz:ProfileToken></tptz:GetStatus>");
}

TEST(OnvifSoap, ImagingBodiesAndFragments) {
  EXPECT_EQ(onvif_get_imaging_settings_body("<v>"),
            "<timg:GetImagingSettings><timg:VideoSourceToken>&lt;v&gt;</timg:VideoSourceToken></timg:GetImagingSettings>");
  // Quotes in the token become &quot; and &apos;, while the settings fragment is placed inside
  // ImagingSettings exactly as given.
  EXPECT_EQ(onvif_set_imaging_settings_body("v\"'", "<tt:Brightness>3</tt:Brightness>"),
            "<timg:SetImagingSettings><timg:VideoSourceToken>v&quot;&apos;</timg:VideoSourceToken><timg:ImagingSettings>"
            "<tt:Brightness>3</tt:Brightness></timg:ImagingSettings></timg:SetImagingSettings>");
  // Booleans choose AUTO or MANUAL, or ON or OFF for backlight; integers, negatives included, are
  // written in decimal. Exposure and white-balance values sit inside their parent element, the
  // other four stand alone.
  const std::pair<std::string, const char*> fragments[] = {
      {onvif_exposure_mode_fragment(true), "<tt:Exposure><tt:Mode>AUTO</tt:Mode></tt:Exposure>"},
      {onvif_exposure_mode_fragment(false), "<tt:Exposure><tt:Mode>MANUAL</tt:Mode></tt:Exposure>"},
      {onvif_backlight_fragment(true), "<tt:BacklightCompensation><tt:Mode>ON</tt:Mode></tt:BacklightCompensation>"},
      {onvif_backlight_fragment(false), "<tt:BacklightCompensation><tt:Mode>OFF</tt:Mode></tt:BacklightCompensation>"},
      {onvif_exposure_time_fragment(12), "<tt:Exposure><tt:ExposureTime>12</tt:ExposureTime></tt:Exposure>"},
      {onvif_iris_fragment(-3), "<tt:Exposure><tt:Iris>-3</tt:Iris></tt:Exposure>"},
      {onvif_gain_fragment(7), "<tt:Exposure><tt:Gain>7</tt:Gain></tt:Exposure>"},
      {onvif_wb_mode_fragment(true), "<tt:WhiteBalance><tt:Mode>AUTO</tt:Mode></tt:WhiteBalance>"},
      {onvif_wb_mode_fragment(false), "<tt:WhiteBalance><tt:Mode>MANUAL</tt:Mode></tt:WhiteBalance>"},
      {onvif_cr_gain_fragment(140), "<tt:WhiteBalance><tt:CrGain>140</tt:CrGain></tt:WhiteBalance>"},
      {onvif_cb_gain_fragment(120), "<tt:WhiteBalance><tt:CbGain>120</tt:CbGain></tt:WhiteBalance>"},
      {onvif_brightness_fragment(15), "<tt:Brightness>15</tt:Brightness>"},
      {onvif_contrast_fragment(0), "<tt:Contrast>0</tt:Contrast>"},
      {onvif_saturation_fragment(8), "<tt:ColorSaturation>8</tt:ColorSaturation>"},
      {onvif_sharpness_fragment(9), "<tt:Sharpness>9</tt:Sharpness>"},
  };
  for (const auto& [built, expected] : fragments) EXPECT_EQ(built, expected);
}

// Every request we send, with a token that needs escaping, is well-formed
// namespaced XML to a parser we did not write.
TEST(OnvifSoap, EveryRequestPassesXmllint) {
  // The token holds all five characters XML escapes, so a body that copied it raw would fail the
  // check.
  const std::string token = "a&b<c>\"d'";
  const std::string requests[] = {
      onvif_get_capabilities_body(),
      onvif_get_profiles_body(),
      onvif_get_status_body(token),
      onvif_get_imaging_settings_body(token),
      onvif_set_imaging_settings_body(token, onvif_exposure_mode_fragment(true)),
      onvif_set_imaging_settings_body(token, onvif_cb_gain_fragment(-5)),
      onvif_absolute_zoom_body(token, 1.0 / 3),
      onvif_continuous_move_body(token, 0.5, -1, 0),
      onvif_stop_body(token),
      onvif_goto_home_body(token),
      onvif_goto_preset_body(token, 3),
      onvif_set_preset_body(token, 3),
      onvif_remove_preset_body(token, 3),
  };
  for (const auto& operation : requests) {
    // Names the failing operation in the output, since the check itself shows only the complaint
    // text.
    SCOPED_TRACE(operation);
    EXPECT_EQ(test::xmllint_complaints(soap_envelope(operation)), "");
  }
  // An undeclared prefix must draw a complaint, which shows the checker reports errors and an
  // empty result above means something.
  EXPECT_NE(test::xmllint_complaints(soap_envelope("<nope:Thing/>")), "");
}

}  // namespace
}  // namespace tavrin::transport

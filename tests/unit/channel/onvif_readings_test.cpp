/*
 * Checks how ONVIF replies become channel state: gain and the fifteen-step picture settings are
 * mapped to ISO and percentages, a PTZ position becomes degrees, a zoom ratio and feedback text,
 * and a GetImagingSettings reply is parsed into a reading that apply_onvif_imaging then writes
 * into a ChannelState. Parsing and applying are tested apart. The parse tests send whole SOAP
 * replies built by imaging_answer. The apply tests fill a transport::OnvifImagingReading by hand,
 * so each state rule can be checked alone.
 */
#include "channel/onvif/onvif_readings.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tavrin::channel {
namespace {

// Wraps the given ImagingSettings children in a full SOAP envelope, so the parser sees a reply
// shaped like a camera's answer.
std::string imaging_answer(const std::string& settings) {
  return "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\"><s:Body><GetImagingSettingsResponse>"
         "<tt:ImagingSettings xmlns:tt=\"http://www.onvif.org/ver10/schema\">" +
         settings + "</tt:ImagingSettings></GetImagingSettingsResponse></s:Body></s:Envelope>";
}

// Holds all four picture settings the parser needs. The first "8" in the text is the brightness
// value, which the whole-number test swaps out. Sharpness is padded with spaces to show that
// whitespace around a number is accepted.
const std::string kPictureSettings =
    "<tt:Brightness>8</tt:Brightness><tt:Contrast>15</tt:Contrast>"
    "<tt:ColorSaturation>0</tt:ColorSaturation><tt:Sharpness> 7 </tt:Sharpness>";

TEST(OnvifReadings, GainBecomesIsoInHundreds) {
  // Gain 0 gives ISO 100, 5 gives 400, 7 gives 700, 10 gives 1600 and 15 gives 6400. Values
  // outside 0 to 15 clamp, so -4 gives 100 and 99 gives 6400.
  const std::pair<int, int> cases[] = {{0, 100}, {5, 400}, {7, 700}, {15, 6400}, {-4, 100}, {99, 6400}, {10, 1600}};
  for (auto [gain, iso] : cases) EXPECT_EQ(onvif_gain_iso(gain), iso) << gain;
}

TEST(OnvifReadings, SettingsOfFifteenStepsBecomePercentages) {
  // The expected values fit value × 100 / 15 rounded to the nearest whole number: 8 gives 53.3, so
  // 53, and 1 gives 6.7, so 7. Inputs clamp to 0 and 100.
  const std::pair<int, int> cases[] = {{15, 100}, {8, 53}, {0, 0}, {-2, 0}, {40, 100}, {1, 7}};
  for (auto [value, percent] : cases) EXPECT_EQ(onvif_percentage(value), percent) << value;
}

TEST(OnvifReadings, PositionBecomesDegreesZoomRatioAndFeedback) {
  ChannelState state;
  // Pan and tilt scale by 180, so 0.5 gives 90 and -0.25 gives -45. Zoom runs linearly from 1 to
  // 12: 1 + 0.2 × 11 = 3.2. Feedback prints the raw values with three decimals.
  apply_onvif_position(state, {.pan = 0.5, .tilt = -0.25, .zoom = 0.2});
  EXPECT_EQ(state.panDegrees, 90);
  EXPECT_EQ(state.tiltDegrees, -45);
  EXPECT_DOUBLE_EQ(state.zoomRatio, 3.2);
  EXPECT_EQ(state.diagnostics.feedback["Pan/tilt"], "x 0.500  y -0.250");
  EXPECT_EQ(state.diagnostics.feedback["Zoom"], "0.200");

  // The degrees keep two decimals: 0.123456 × 180 = 22.222, stored as 22.22. Tilt 1 reaches 180
  // and zoom 1 reaches 12.
  apply_onvif_position(state, {.pan = 0.123456, .tilt = 1, .zoom = 1});
  EXPECT_EQ(state.panDegrees, 22.22);
  EXPECT_EQ(state.tiltDegrees, 180);
  EXPECT_DOUBLE_EQ(state.zoomRatio, 12);
}

TEST(OnvifReadings, ImagingNeedsWholeNumbersForThePictureSettings) {
  // Each text replaces the brightness value. A decimal, an empty value, an exponent, a word and a
  // number beyond int range all make the whole reading fail.
  for (const std::string bad : {"50.0", "", "5e1", "x", "99999999999"}) {
    auto settings = kPictureSettings;
    settings.replace(settings.find("8"), 1, bad);
    EXPECT_FALSE(read_onvif_poll_imaging(imaging_answer(settings))) << bad;
  }
  EXPECT_FALSE(read_onvif_poll_imaging("not xml"));
  // A reply that lacks contrast, saturation and sharpness also gives no reading.
  EXPECT_FALSE(read_onvif_poll_imaging(imaging_answer("<tt:Brightness>8</tt:Brightness>")));
}

TEST(OnvifReadings, MissingOrBrokenManualValuesTakeTheirDefaults) {
  // Unlike the picture settings, a bad exposure or white-balance value does not fail the reading.
  // Gain "2.5" falls back to 0, a missing exposure time gives 0, and a bad CbGain gives 128. "+40"
  // is read as 40, and the padded MANUAL and ON modes are trimmed before they are matched.
  auto reading = read_onvif_poll_imaging(imaging_answer(
      kPictureSettings +
      "<tt:Exposure><tt:Mode> MANUAL </tt:Mode><tt:Gain>2.5</tt:Gain><tt:Iris>-3</tt:Iris></tt:Exposure>"
      "<tt:WhiteBalance><tt:Mode>auto</tt:Mode><tt:CbGain>x</tt:CbGain><tt:CrGain>+40</tt:CrGain></tt:WhiteBalance>"
      "<tt:BacklightCompensation><tt:Mode> ON </tt:Mode></tt:BacklightCompensation>"));
  ASSERT_TRUE(reading);
  EXPECT_EQ(reading->brightness, 8);
  EXPECT_EQ(reading->sharpness, 7);
  EXPECT_FALSE(reading->exposure_auto);
  EXPECT_EQ(reading->gain, 0);
  EXPECT_EQ(reading->exposure_time, 0);
  EXPECT_EQ(reading->iris, -3);
  EXPECT_FALSE(reading->white_balance_auto) << "modes keep their letter case";
  EXPECT_EQ(reading->cr_gain, 40);
  EXPECT_EQ(reading->cb_gain, 128);
  EXPECT_TRUE(reading->backlight_on);
}

TEST(OnvifReadings, ManualImagingFillsTheStateByItsRules) {
  ChannelState state;
  // Manual modes copy the values through the state's rules. Gain 7 becomes ISO 700, iris -1 is
  // stored as 0, and sharpness 20 caps at 100. Cr 300 is capped at 255 for rbRed, while Cb 120
  // passes unchanged.
  transport::OnvifImagingReading reading{.brightness = 8, .contrast = 15, .saturation = 0, .sharpness = 20,
                                         .backlight_on = true, .exposure_auto = false, .gain = 7,
                                         .exposure_time = 40, .iris = -1, .white_balance_auto = false,
                                         .cr_gain = 300, .cb_gain = 120};
  apply_onvif_imaging(state, reading);
  EXPECT_FALSE(state.exposureAuto);
  EXPECT_EQ(state.iso, 700);
  EXPECT_EQ(state.exposureTime, 21);
  EXPECT_EQ(state.iris, 0);
  EXPECT_TRUE(state.backlight);
  EXPECT_EQ(state.brightness, 53);
  EXPECT_EQ(state.contrast, 100);
  EXPECT_EQ(state.saturation, 0);
  EXPECT_EQ(state.sharpness, 100);
  EXPECT_EQ(state.wbMode, 16);
  EXPECT_EQ(state.rbRed, 255);
  EXPECT_EQ(state.rbBlue, 120);
  EXPECT_EQ(state.diagnostics.feedback["Exposure"], "manual gain 7");
  EXPECT_EQ(state.diagnostics.feedback["White balance"], "manual Cr 300 Cb 120");
}

TEST(OnvifReadings, AutoModesLeaveTheManualValues) {
  ChannelState state;
  state.iso = 1600;
  state.exposureTime = 9;
  state.iris = 4;
  state.rbRed = 77;
  state.rbBlue = 66;
  // In auto modes the reading's gain, exposure time, iris and Cr/Cb do not touch the state's
  // manual fields. The feedback text still reports the reading's gain and gains.
  transport::OnvifImagingReading reading{.exposure_auto = true, .gain = 15, .exposure_time = 12, .iris = 8,
                                         .white_balance_auto = true, .cr_gain = 1, .cb_gain = 2};
  apply_onvif_imaging(state, reading);
  EXPECT_TRUE(state.exposureAuto);
  EXPECT_EQ(state.iso, 1600);
  EXPECT_EQ(state.exposureTime, 9);
  EXPECT_EQ(state.iris, 4);
  EXPECT_EQ(state.wbMode, 0);
  EXPECT_EQ(state.rbRed, 77);
  EXPECT_EQ(state.rbBlue, 66);
  EXPECT_EQ(state.diagnostics.feedback["Exposure"], "auto gain 15");
  EXPECT_EQ(state.diagnostics.feedback["White balance"], "auto Cr 1 Cb 2");
}

}  // namespace
}  // namespace tavrin::channel

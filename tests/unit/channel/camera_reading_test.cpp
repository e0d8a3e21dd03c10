/*
 * Checks apply_camera_reading, which stores one VISCA inquiry answer into the channel state unless
 * it is held. It also writes a feedback text under the reading's name and returns effects: a
 * recording that stopped and the manual white-balance flag. Data bytes carry one nibble each,
 * joined by decode_visca_nibbles into a signed 32-bit value. The apply helper checks that one
 * feedback entry was written, takes its text out and clears the feedback, so the state can be
 * compared with defaults field by field.
 */
#include "channel/readings/camera_reading.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

namespace tavrin::channel {
namespace {

using desk::ProtocolKind;
using Kind = transport::ViscaInquiryKind;

struct ReadingApplied {
  ChannelState state;  // feedback taken out
  std::string text;    // the reading's feedback text
  ReadingEffects effects;
};

// Protocol defaults to generic VISCA, and the manual white-balance flag defaults to off.
ReadingApplied apply(ChannelState state, Kind kind, std::vector<std::uint8_t> data, bool held = false,
              ProtocolKind protocol = ProtocolKind::GenericVisca, bool wb_manual = false) {
  ReadingApplied out;
  out.effects = apply_camera_reading(state, kind, data, held, protocol, wb_manual);
  // Each reading must write exactly one feedback entry; its text is then compared on its own.
  const auto& feedback = state.diagnostics.feedback;
  EXPECT_EQ(feedback.size(), 1u);
  if (!feedback.empty()) out.text = feedback.begin()->second;
  state.diagnostics.feedback.clear();
  out.state = std::move(state);
  return out;
}

TEST(ApplyCameraReading, StoresWhatTheTableSaysAndSetsTheText) {
  struct Case {
    const char* what;
    Kind kind;
    std::vector<std::uint8_t> data;
    bool held;
    std::string text;
    std::function<void(ChannelState&)> changes;  // from the defaults
  };
  const auto none = [](ChannelState&) {};
  // Out-of-range answers store nothing but still show, as a bare number, as ? or as a fallback
  // label: 10001 and 1999 K, flicker 3, orientation 2. Gain is stored as gainRaw and as ISO, which
  // is gain times 100 saturated to 32 bits, though the text shows the full 214748364700. A held
  // gain still sets gainRaw but leaves the ISO, and a negative gain stores nothing.
  const Case cases[] = {
      {"gain 0 changes nothing", Kind::Gain, {0x00}, false, "ISO 0", none},
      {"gain", Kind::Gain, {0x03}, false, "ISO 300", [](auto& s) { s.gainRaw = 3, s.iso = 300; }},
      {"held gain keeps the ISO", Kind::Gain, {0x03}, true, "ISO 300", [](auto& s) { s.gainRaw = 3; }},
      {"huge gain saturates the ISO", Kind::Gain, {0x07, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}, false,
       "ISO 214748364700", [](auto& s) { s.gainRaw = INT32_MAX, s.iso = INT32_MAX; }},
      {"negative gain", Kind::Gain, {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}, false, "ISO -100", none},
      {"colour temperature at the top", Kind::ColorTemperature, {0x02, 0x07, 0x01, 0x00}, false, "10000 K",
       [](auto& s) { s.colorTemperature = 10000; }},
      {"colour temperature above the top", Kind::ColorTemperature, {0x02, 0x07, 0x01, 0x01}, false, "10001", none},
      {"colour temperature below the bottom", Kind::ColorTemperature, {0x07, 0x0C, 0x0F}, false, "1999", none},
      {"priority exposure mode", Kind::ExposureMode, {0x0A}, false, "10", none},
      {"manual exposure", Kind::ExposureMode, {0x03}, false, "MANUAL", [](auto& s) { s.exposureAuto = false; }},
      {"held manual exposure", Kind::ExposureMode, {0x03}, true, "MANUAL", none},
      {"held pan and tilt", Kind::PanTiltPosition, {0x00, 0x00, 0x0A, 0x07, 0x0F, 0x0F, 0x0D, 0x08}, true,
       "P 12.5\u00b0  T -3.0\u00b0", [](auto& s) { s.panDegrees = 12.53, s.tiltDegrees = -3.0; }},
      {"short pan and tilt", Kind::PanTiltPosition, {0x00, 0x00, 0x0A, 0x07, 0x0F, 0x0F, 0x0D}, false,
       "P 0.0\u00b0  T 0.0\u00b0", none},
      {"zoom", Kind::ZoomPosition, {0x01, 0x00, 0x00, 0x04}, false, "4.10\u00d7", none},
      {"focus manual", Kind::FocusMode, {0x03}, false, "MANUAL", [](auto& s) { s.focusAuto = false; }},
      {"focus mode unknown", Kind::FocusMode, {0x07}, false, "7", none},
      {"focus position", Kind::FocusPosition, {0x01, 0x02, 0x03, 0x04}, false, "4660",
       [](auto& s) { s.focusPosition = 0x1234; }},
      {"shutter", Kind::Shutter, {0x01, 0x0C}, false, "1/100", [](auto& s) { s.shutterCode = 28; }},
      {"shutter beyond a byte has no label", Kind::Shutter, {0x01, 0x00, 0x09}, false, "\u2014",
       [](auto& s) { s.shutterCode = 0x109; }},
      {"iris held", Kind::Iris, {0x05}, true, "5", none},
      {"backlight", Kind::Backlight, {0x02}, false, "ON", [](auto& s) { s.backlight = true; }},
      {"compensation 0 EV", Kind::ExposureCompensation, {0x09}, false, "0.0 EV", none},
      {"compensation +1 EV", Kind::ExposureCompensation, {0x0C}, false, "+1.0 EV",
       [](auto& s) { s.exposureCompensation = 12; }},
      {"compensation -2 EV", Kind::ExposureCompensation, {0x03}, false, "-2.0 EV",
       [](auto& s) { s.exposureCompensation = 3; }},
      {"flicker 60 Hz", Kind::FlickerKato, {0x02}, false, "60Hz", [](auto& s) { s.flicker = 2; }},
      {"flicker out of range", Kind::Flicker, {0x03}, false, "?", none},
      {"negative flicker fails the range", Kind::Flicker, {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}, false,
       "?", none},
      {"image style", Kind::ImageStyle, {0x02}, false, "PASTEL", [](auto& s) { s.imageStyle = 2; }},
      {"sharpness", Kind::SharpnessKato, {0x07}, false, "7", [](auto& s) { s.sharpness = 7; }},
      {"white balance", Kind::WhiteBalanceMode, {0x04}, false, "TUNG", [](auto& s) { s.wbMode = 4; }},
      {"white balance out of range", Kind::WhiteBalanceMode, {0x07}, false, "?", none},
      {"red gain", Kind::RedGain, {0x0A, 0x00}, false, "160", [](auto& s) { s.redGain = 160; }},
      {"orientation", Kind::Orientation, {0x01}, false, "PORTRAIT", [](auto& s) { s.orientation = 1; }},
      {"orientation out of range", Kind::Orientation, {0x02}, false, "LANDSCAPE", none},
      {"tracking", Kind::AiTrackingGeneric, {0x02}, false, "ON", [](auto& s) { s.aiTracking = true; }},
      {"track mode", Kind::TrackMode, {0x01}, false, "GROUP", [](auto& s) { s.trackMode = 1; }},
      {"track speed", Kind::TrackSpeed, {0x03, 0x01, 0x05, 0x00, 0x03}, false, "FAST  pan A5  tilt M3",
       [](auto& s) { s.trackSpeed = 3, s.trackPitchAuto = false, s.trackPitchSpeed = 3; }},
      {"short track speed", Kind::TrackSpeed, {0x03, 0x01, 0x05, 0x00}, false, "SLOW  pan A5  tilt A5", none},
      {"auto zoom", Kind::AutoZoom, {0x02}, false, "1/2 BODY", [](auto& s) { s.autoZoom = 2; }},
      {"auto zoom out of range", Kind::AutoZoom, {0x08}, false, "?", none},
      {"only me", Kind::OnlyMe, {0x01}, false, "ON", [](auto& s) { s.onlyMe = true; }},
      {"no data bytes read as 0", Kind::Hue, {}, false, "0", [](auto& s) { s.hue = 0; }},
  };
  // Pan and tilt are stored even when held: 0x00A7 = 167 steps give 12.53 degrees and 0xFFD8 = -40
  // steps give -3.0, and fewer than eight bytes leave both. Zoom 0x1004 = 4100 shows 4.10× but is
  // not stored. Shutter 0x1C = 28 reads 1/100, and a code past one byte shows a dash. Track speed
  // takes mode, pan flag and speed, then tilt flag and speed from five nibbles, with flag 0 shown
  // as M and 1 as A; with only four bytes nothing is stored.
  for (const auto& c : cases) {
    ChannelState expected;
    c.changes(expected);
    const ReadingApplied got = apply({}, c.kind, c.data, c.held);
    EXPECT_EQ(got.text, c.text) << c.what;
    EXPECT_EQ(got.state, expected) << c.what;
    EXPECT_FALSE(got.effects.recording_stopped) << c.what;
  }
}

// Feedback is a map keyed by the kind's name, so a second SharpnessKato answer replaces the first.
TEST(ApplyCameraReading, FeedbackIsKeyedByTheReadingName) {
  ChannelState state;
  apply_camera_reading(state, Kind::SharpnessKato, std::vector<std::uint8_t>{0x04}, false,
                       ProtocolKind::KatoVision, false);
  apply_camera_reading(state, Kind::SharpnessKato, std::vector<std::uint8_t>{0x05}, false,
                       ProtocolKind::KatoVision, false);
  EXPECT_EQ(state.diagnostics.feedback, (std::map<std::string, std::string>{{"SharpnessKato", "5"}}));
}

// On a Kato camera the shutter byte is read as an exposure time, so 10 is 1/100, whereas generic
// VISCA reads 10 as 1/6400.
TEST(ApplyCameraReading, KatoShutterIsAnExposureTime) {
  EXPECT_EQ(apply({}, Kind::Shutter, {0x0A}, false, ProtocolKind::KatoVision).text, "1/100");
  EXPECT_EQ(apply({}, Kind::Shutter, {0x0A}, false, ProtocolKind::GenericVisca).text, "1/6400");
}

TEST(ApplyCameraReading, ManualWhiteBalanceFlag) {
  ChannelState manual;
  // 16 is the R/B mode the state holds while the manual flag is set.
  manual.wbMode = 16;
  // The camera reports ATW while in the manual R/B mode: the flag holds.
  auto atw = apply({}, Kind::WhiteBalanceMode, {0x00}, false, ProtocolKind::ObsbotTail2, true);
  EXPECT_EQ(atw.text, "R/B (reports ATW)");
  EXPECT_EQ(atw.state.wbMode, 16);
  EXPECT_TRUE(atw.effects.wb_manual);
  // Another mode on a Tail 2 ends it.
  auto day = apply(manual, Kind::WhiteBalanceMode, {0x01}, false, ProtocolKind::ObsbotTail2, true);
  EXPECT_EQ(day.text, "DAY");
  EXPECT_EQ(day.state.wbMode, 1);
  EXPECT_FALSE(day.effects.wb_manual);
  // Not on other cameras; held or not, the mode stays manual.
  auto generic = apply({}, Kind::WhiteBalanceMode, {0x01}, true, ProtocolKind::GenericVisca, true);
  EXPECT_EQ(generic.text, "R/B (reports ATW)");
  EXPECT_EQ(generic.state.wbMode, 16);
  EXPECT_TRUE(generic.effects.wb_manual);
}

// A stop is reported only when the stored state was recording, so a repeated idle answer reports
// nothing.
TEST(ApplyCameraReading, RecordingStopReportedOnce) {
  ChannelState recording;
  recording.isRecording = true;
  auto stopped = apply(recording, Kind::Record, {0x00});
  EXPECT_EQ(stopped.text, "IDLE");
  EXPECT_FALSE(stopped.state.isRecording);
  EXPECT_TRUE(stopped.effects.recording_stopped);
  EXPECT_FALSE(apply(stopped.state, Kind::Record, {0x00}).effects.recording_stopped);
  // Held: nothing stored, nothing reported.
  auto held = apply(recording, Kind::Record, {0x00}, true);
  EXPECT_TRUE(held.state.isRecording);
  EXPECT_FALSE(held.effects.recording_stopped);
  auto started = apply({}, Kind::Record, {0x01});
  EXPECT_EQ(started.text, "REC");
  EXPECT_TRUE(started.state.isRecording);
}

// Only each byte's low nibble counts, and the value wraps to 32 bits. 0x1A, 0x2B gives 0xAB, 0x08
// followed by seven zeros sets the sign bit, and nine nibbles lose the leading 1, leaving
// 0x20000003.
TEST(DecodeViscaNibbles, KeepsTheLowNibblesTo32Bits) {
  EXPECT_EQ(decode_visca_nibbles(std::vector<std::uint8_t>{}), 0);
  EXPECT_EQ(decode_visca_nibbles(std::vector<std::uint8_t>{0x1A, 0x2B}), 0xAB);
  EXPECT_EQ(decode_visca_nibbles(std::vector<std::uint8_t>{0x08, 0, 0, 0, 0, 0, 0, 0}),
            std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(decode_visca_nibbles(std::vector<std::uint8_t>{0x01, 0x02, 0, 0, 0, 0, 0, 0, 0x03}), 0x20000003);
}

// The index counts thirds of an EV from 9, so 10 is +0.3 and 3 is (3 - 9) / 3 = -2.0. INT32_MIN
// gives -715827885.7 without wrapping.
TEST(ExposureCompensationLabel, SignedThirdsWithOneDecimal) {
  const std::pair<std::int32_t, const char*> cases[] = {
      {9, "0.0"}, {10, "+0.3"}, {8, "-0.3"}, {12, "+1.0"}, {3, "-2.0"}, {18, "+3.0"},
      {INT32_MIN, "-715827885.7"},
  };
  for (const auto& [index, label] : cases) EXPECT_EQ(exposure_compensation_label(index), label) << index;
}

}  // namespace
}  // namespace tavrin::channel

/*
 * Tests how apply_hcrop_round merges one round into a ChannelState. A round holds a camera's query
 * answers, its UDP telemetry and the fields held against change. Telemetry values apply only once
 * a status datagram has been decoded, and held fields keep their cached values. Also tests
 * hcrop_distance_text.
 */
#include "channel/hcrop/hcrop_readings.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tavrin::channel {
namespace {

// A telemetry record after one decoded status datagram.
transport::HcropTelemetry decoded_telemetry() {
  // A nonzero status_decoded count is what lets the telemetry values below reach the state.
  transport::HcropTelemetry telemetry;
  telemetry.iris_text = "F2.8";
  telemetry.gain_text = "ISO800";
  telemetry.shutter_text = "1/100";
  telemetry.nd_text = "1/16";
  telemetry.focus_distance = 0.45;
  telemetry.focal_length = 100;
  telemetry.colour_temperature = 3200;
  telemetry.datagrams_received = 5;
  telemetry.status_decoded = 4;
  return telemetry;
}

// Below 1m the text is in whole centimetres, rounded, so 0.999 gives 100cm. From 1m it has one
// decimal in metres. From 1600m it is ∞.
TEST(HcropReadings, DistanceTexts) {
  const std::pair<double, std::string> cases[] = {
      {0.45, "45cm"}, {0.004, "0cm"}, {0.999, "100cm"}, {1, "1.0 m"}, {2.5, "2.5 m"}, {1599.9, "1599.9 m"},
      {1600, "∞"},    {2000, "∞"}};
  for (const auto& [metres, text] : cases) EXPECT_EQ(hcrop_distance_text(metres), text) << metres;
}

// An integer Irs answer sets the iris. Only the exact text "On" turns a mode on, so "on" turns
// auto exposure off. The held focus mode keeps focusAuto false despite "On".
TEST(HcropReadings, AnswersSetIrisAndTheAutomaticModes) {
  ChannelState state;
  HcropRound round;
  round.answers = {{"Irs", "2400"}, {"AIrsSw", "On"}, {"AFcSw", "Off"}, {"WBalSel", "P3200K"}, {"NdFil", "1/4"}};
  state.exposureAuto = false;
  apply_hcrop_round(state, round);
  EXPECT_EQ(state.iris, 2400);
  EXPECT_TRUE(state.exposureAuto);
  EXPECT_FALSE(state.focusAuto);
  EXPECT_EQ(state.diagnostics.feedback["White balance"], "P3200K");
  EXPECT_EQ(state.diagnostics.feedback["ND position"], "1/4");

  round.answers = {{"Irs", "OPEN"}, {"AIrsSw", "on"}, {"AFcSw", "On"}};
  round.suppression.focus_mode = true;
  apply_hcrop_round(state, round);
  EXPECT_EQ(state.iris, 2400) << "an iris that is not a whole number is left";
  EXPECT_FALSE(state.exposureAuto) << "answers compare as text";
  EXPECT_FALSE(state.focusAuto) << "a held focus mode is left";
}

// Packets have arrived but none has decoded, so zoom, ISO, colour temperature and focus text stay
// at their defaults. The exact feedback map shows no Gain or Zoom entries. The WB channel and the
// answers still apply.
TEST(HcropReadings, BeforeTheFirstDecodedDatagramOnlySomeFeedbackAppears) {
  ChannelState state;
  HcropRound round;
  round.answers = {{"WBalSel", "ATW"}, {"NdFil", "OFF"}};
  round.model_name = "AG-CX350";
  round.telemetry.wb_channel_text = "B";
  round.telemetry.datagrams_received = 2;
  round.telemetry.focal_length = 100;
  round.telemetry.gain_text = "ISO800";
  apply_hcrop_round(state, round);
  const ChannelState fresh;
  EXPECT_EQ(state.zoomRatio, fresh.zoomRatio);
  EXPECT_EQ(state.iso, fresh.iso);
  EXPECT_EQ(state.colorTemperature, fresh.colorTemperature);
  EXPECT_EQ(state.focusLabel, "");
  EXPECT_EQ(state.wbChannel, "B");
  EXPECT_EQ(state.diagnostics.feedback,
            (std::map<std::string, std::string>{{"Model", "AG-CX350"},
                                                {"ND position", "OFF"},
                                                {"Telemetry", "2 packets, 0 decoded"},
                                                {"WB channel", "B"},
                                                {"White balance", "ATW"}}));
}

// Focal length 100 gives a zoom ratio of 4, and 10 gives 1. "ISO800" sets iso and leaves the gain
// label empty. A dB gain keeps the last ISO and becomes the label. A bare "ISO" with no number is
// kept only as the label.
TEST(HcropReadings, DecodedTelemetryFillsTheState) {
  ChannelState state;
  HcropRound round;
  round.answers = {{"MPed", "0"}};
  round.telemetry = decoded_telemetry();
  apply_hcrop_round(state, round);
  EXPECT_EQ(state.zoomRatio, 4);
  EXPECT_EQ(state.colorTemperature, 3200);
  EXPECT_EQ(state.shutterLabel, "1/100");
  EXPECT_EQ(state.iso, 800);
  EXPECT_EQ(state.gainLabel, "");
  EXPECT_EQ(state.focusLabel, "45cm");
  auto& feedback = state.diagnostics.feedback;
  EXPECT_EQ(feedback["Iris"], "F2.8");
  EXPECT_EQ(feedback["Gain"], "ISO800");
  EXPECT_EQ(feedback["Shutter"], "1/100");
  EXPECT_EQ(feedback["ND"], "1/16");
  EXPECT_EQ(feedback["Focus"], "45cm");
  EXPECT_EQ(feedback["Zoom"], "100.0 mm");
  EXPECT_EQ(feedback["Telemetry"], "5 packets, 4 decoded");

  round.telemetry.gain_text = "6dB";
  round.telemetry.focal_length = 10;
  round.telemetry.shutter_text = "1/3";
  const std::int32_t code = state.shutterCode;
  apply_hcrop_round(state, round);
  EXPECT_EQ(state.iso, 800);
  EXPECT_EQ(state.gainLabel, "6dB");
  EXPECT_EQ(state.zoomRatio, 1);
  EXPECT_EQ(state.shutterLabel, "1/3");
  EXPECT_EQ(state.shutterCode, code) << "a shutter text without a code leaves the code";

  round.telemetry.gain_text = "ISO";
  apply_hcrop_round(state, round);
  EXPECT_EQ(state.gainLabel, "ISO");
}

// While red gain is held, both red fields keep their defaults, and the answer's 9 is not used
// either. Blue gain fills rbBlue and blueGain, and the master pedestal fills brightness. Once
// nothing is held, the telemetry's -12 is taken.
TEST(HcropReadings, GainsAndPedestalComeFromTelemetryUnlessHeld) {
  ChannelState state;
  HcropRound round;
  round.answers = {{"RGain", "9"}};
  round.telemetry.red_gain = -12;
  round.telemetry.blue_gain = 7;
  round.telemetry.master_pedestal = 3;
  round.suppression.red_gain = true;
  apply_hcrop_round(state, round);
  const ChannelState fresh;
  EXPECT_EQ(state.rbRed, fresh.rbRed);
  EXPECT_EQ(state.redGain, fresh.redGain);
  EXPECT_EQ(state.rbBlue, 7);
  EXPECT_EQ(state.blueGain, 7);
  EXPECT_EQ(state.brightness, 3);

  round.suppression = {};
  apply_hcrop_round(state, round);
  EXPECT_EQ(state.rbRed, -12);
  EXPECT_EQ(state.redGain, -12);
}

// A listener problem shows "No telemetry" as the status detail and puts the problem's text in the
// feedback. Once the problem clears, only that detail is removed, and any other detail is left.
TEST(HcropReadings, ListenerProblemShowsAsNoTelemetryUntilItGoes) {
  ChannelState state;
  HcropRound round;
  round.telemetry.problem = "UDP 49153 unavailable: in use";
  apply_hcrop_round(state, round);
  EXPECT_EQ(state.statusDetail, "No telemetry");
  EXPECT_EQ(state.diagnostics.feedback["Telemetry"], "UDP 49153 unavailable: in use");

  round.telemetry.problem.reset();
  apply_hcrop_round(state, round);
  EXPECT_EQ(state.statusDetail, "");
  state.statusDetail = "something else";
  apply_hcrop_round(state, round);
  EXPECT_EQ(state.statusDetail, "something else");
}

// The answer flag is optional. Before it first appears, isRecording is false; true sets it, and an
// absent flag keeps the last value.
TEST(HcropReadings, KnownAnswerFlagIsTheRecordingFlag) {
  ChannelState state;
  HcropRound round;
  apply_hcrop_round(state, round);
  EXPECT_FALSE(state.isRecording);
  round.telemetry.answer = true;
  apply_hcrop_round(state, round);
  EXPECT_TRUE(state.isRecording);
  round.telemetry.answer.reset();
  apply_hcrop_round(state, round);
  EXPECT_TRUE(state.isRecording);
}

}  // namespace
}  // namespace tavrin::channel

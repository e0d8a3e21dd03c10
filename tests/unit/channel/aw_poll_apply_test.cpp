/*
 * Checks apply_aw_pass, which folds the answers of one polling pass, keyed by the query sent, into
 * the channel state and the remembered camera codes. It converts each answer according to the
 * legacy flag and skips readings that are held. The apply helper passes state and values by value
 * and returns them, so every call starts from defaults unless given others, and each pass is
 * stamped with the same fixed time. aw_held_readings turns a reading control into the held set at
 * a given moment.
 */
#include "channel/aw/aw_poll_apply.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tavrin::channel {
namespace {

struct Applied {
  ChannelState state;
  AwCameraValues values;
};

Applied apply(AwPassAnswers answers, bool legacy, std::set<ReadingKind> held = {}, ChannelState state = {},
              AwCameraValues values = {}) {
  apply_aw_pass(state, values, answers, held, legacy, 1'700'000'000'123);
  return {std::move(state), values};
}

// 0x80 is the AGC code: it gives gainRaw 128 and the label AGC, and the manual gain code is kept.
// Other codes are stored as numbers and labelled in dB as the code less 8, so 0x14 = 20 gives
// 12dB. 0x40 and 0x07 fall outside that labelling and show as hex without padding.
TEST(ApplyAwPass, GainCodesLabelsAndTheAgcCode) {
  auto agc = apply({{"QGU", "OGU:80"}}, false, {}, {}, {.gain_code = 0x14});
  EXPECT_EQ(agc.state.gainRaw, 128);
  EXPECT_EQ(agc.state.gainLabel, "AGC");
  EXPECT_EQ(agc.values.gain_code, 0x14u) << "AGC leaves the manual gain code alone";

  auto twelve = apply({{"QGU", "OGU:14"}}, false);
  EXPECT_EQ(twelve.state.gainRaw, 20);
  EXPECT_EQ(twelve.state.gainLabel, "12dB");
  EXPECT_EQ(twelve.values.gain_code, 20u);

  EXPECT_EQ(apply({{"QGU", "OGU:08"}}, false).state.gainLabel, "0dB");
  EXPECT_EQ(apply({{"QGU", "OGU:40"}}, false).state.gainLabel, "0x40");
  EXPECT_EQ(apply({{"QGU", "OGU:07"}}, false).state.gainLabel, "0x7");
}

// Values that follow an echoed sub-address, as in OSD:B1:05C, are read. The shutter label comes
// from mode 7 and step 3 read in this same pass.
TEST(ApplyAwPass, AnswersThatEchoASubAddressAreRead) {
  auto legacy = apply({{"QSD:B0", "OSD:B0:FF"}, {"QSD:B1", "OSD:B1:05C"}, {"QSA:87", "OSA:87:7"}, {"QSH", "OSH:3"}},
                      true);
  EXPECT_EQ(legacy.state.saturation, 40);
  EXPECT_EQ(legacy.state.colorTemperature, 5600);
  EXPECT_EQ(legacy.values.shutter_mode, 7u);
  EXPECT_EQ(legacy.values.shutter_step, 3u);
  EXPECT_EQ(legacy.state.shutterLabel, "1/100") << "the label uses the mode of the same pass";

  auto current = apply({{"QSG:39", "OSG:39:900"}, {"QSG:3A", "OSG:3A:800"}, {"QSJ:0F", "OSJ:0F:6A4"},
                        {"QSJ:06", "OSJ:06:3C"}},
                       false);
  // 0x900 lies 0x100 above 0x800, which reads 0, and the result clamps to 150.
  EXPECT_EQ(current.state.rbRed, 150);
  EXPECT_EQ(current.state.rbBlue, 0);
  EXPECT_EQ(current.state.brightness, -150);
  EXPECT_EQ(current.state.shutterLabel, "1/60");
}

// Legacy saturation clamps at -99 below 0x80, which reads 0. Legacy white-balance codes 2 and 3
// store 1 and 2, but current code 3 stays 3. Legacy red, blue and brightness subtract 150, so
// 0x096 = 150 gives 0, 0 gives -150, and 0x12C = 300 gives 150.
TEST(ApplyAwPass, ConversionsAndTheirLimits) {
  EXPECT_EQ(apply({{"QSD:B0", "OSD:B0:0"}}, true).state.saturation, -99);
  EXPECT_EQ(apply({{"QSD:B0", "OSD:B0:80"}}, true).state.saturation, 0);
  EXPECT_EQ(apply({{"QSD:B0", "OSD:B0:1"}}, true).state.saturation, -99);
  EXPECT_EQ(apply({{"QSD:B1", "OSD:B1:79"}}, true).state.colorTemperature, 5600) << "index 121 is ignored";
  EXPECT_EQ(apply({{"QAW", "OAW:3"}}, true).state.wbMode, 2);
  EXPECT_EQ(apply({{"QAW", "OAW:2"}}, true).state.wbMode, 1);
  EXPECT_EQ(apply({{"QAW", "OAW:3"}}, false).state.wbMode, 3);
  EXPECT_EQ(apply({{"QRI", "ORI:096"}, {"QBI", "OBI:000"}, {"QTP", "OTP:12C"}}, true).state.rbRed, 0);
  EXPECT_EQ(apply({{"QRI", "ORI:096"}, {"QBI", "OBI:000"}, {"QTP", "OTP:12C"}}, true).state.rbBlue, -150);
  EXPECT_EQ(apply({{"QRI", "ORI:096"}, {"QBI", "OBI:000"}, {"QTP", "OTP:12C"}}, true).state.brightness, 150);
  EXPECT_EQ(apply({{"QSG:39", "OSG:39:-7FFFFFFF"}}, false).state.rbRed, -150);

  // Zoom runs from 1.0 at 0x555 to 12.0 at 0xFFF. Focus runs from 0 at 0x555 to 100 at 0xFFF, 2730
  // steps apart, with lower values clamped to 0. Feedback shows the raw value in hex.
  auto near = apply({{"GZ", "gz555"}, {"GF", "gf555"}, {"GI", "giFFF0"}}, false);
  EXPECT_DOUBLE_EQ(near.state.zoomRatio, 1.0);
  EXPECT_EQ(near.state.diagnostics.feedback.at("Zoom"), "0x555");
  EXPECT_EQ(near.state.focusPosition, 0);
  EXPECT_EQ(near.state.diagnostics.feedback.at("Focus"), "0x555");
  EXPECT_EQ(near.state.iris, 0xFFF);
  auto far = apply({{"GZ", "gzFFF"}, {"GF", "gfFFF"}, {"GI", "gi1000"}}, false);
  EXPECT_DOUBLE_EQ(far.state.zoomRatio, 12.0);
  EXPECT_EQ(far.state.focusPosition, 100);
  EXPECT_EQ(far.state.iris, 0x555);
  EXPECT_EQ(apply({{"GF", "gf0"}}, false).state.focusPosition, 0);
  EXPECT_EQ(apply({{"GF", "gf600"}}, false).state.focusPosition, 6) << "(153600 - 136500) / 2730 truncates";
  EXPECT_EQ(apply({{"GI", "gi12"}}, false).state.iris, ChannelState{}.iris) << "too short";
}

// Four answers in one pass leave repliesReceived at 1 and set lastReplyAt to the pass time.
// awLegacy follows the legacy flag of the pass.
TEST(ApplyAwPass, FlagsAndTheAlwaysRules) {
  auto on = apply({{"QRS", "ORS:1"}, {"QAF", "OAF:1"}, {"QSE:73", "OSE:73:1"}, {"QSL:B6", "OSL:B6:1"}}, false);
  EXPECT_TRUE(on.state.exposureAuto);
  EXPECT_TRUE(on.state.focusAuto);
  EXPECT_TRUE(on.state.backlight);
  EXPECT_TRUE(on.state.aiTracking);
  EXPECT_FALSE(on.state.awLegacy);
  EXPECT_EQ(on.state.diagnostics.repliesReceived, 1u);
  EXPECT_EQ(on.state.diagnostics.lastReplyAt, 1'700'000'000'123u);

  ChannelState tracking;
  tracking.aiTracking = true;
  tracking.exposureAuto = true;
  auto off = apply({{"QRS", "ORS:0"}, {"QSE:73", "x"}}, true, {}, tracking);
  EXPECT_FALSE(off.state.exposureAuto);
  EXPECT_FALSE(off.state.aiTracking) << "no answer is off";
  EXPECT_FALSE(off.state.backlight) << "an unreadable answer leaves the value";
  EXPECT_TRUE(off.state.awLegacy);
}

TEST(ApplyAwPass, HeldReadingsKeepTheirValues) {
  ReadingControl control;
  control.gesture_count = 1;
  const auto now = std::chrono::steady_clock::now();
  control.holds[ReadingKind::Shutter] = now + std::chrono::seconds(1);
  control.holds[ReadingKind::Gain] = now - std::chrono::seconds(1);
  // While a gesture is under way, its readings are held along with any kind whose hold ends after
  // now. Gain's hold ended a second ago, so Gain is not held.
  const std::set<ReadingKind> held = aw_held_readings(control, now);
  EXPECT_EQ(held, (std::set{ReadingKind::Shutter, ReadingKind::Saturation, ReadingKind::ColorTemperature,
                            ReadingKind::Iris, ReadingKind::RedGain, ReadingKind::BlueGain,
                            ReadingKind::Brightness}));

  ChannelState before;
  // Answers for held kinds are dropped, the shutter step included, while gain and white-balance
  // mode are not held and take their answers.
  auto after = apply({{"QSD:B1", "OSD:B1:000"}, {"QGU", "OGU:14"}, {"QSH", "OSH:5"}, {"QRI", "ORI:000"},
                      {"GI", "gi800"}, {"QAW", "OAW:1"}},
                     true, held, before, {.gain_code = 8, .shutter_mode = 0, .shutter_step = 2});
  EXPECT_EQ(after.state.colorTemperature, before.colorTemperature);
  EXPECT_EQ(after.state.rbRed, before.rbRed);
  EXPECT_EQ(after.state.iris, before.iris);
  EXPECT_EQ(after.values.shutter_step, 2u);
  EXPECT_EQ(after.state.gainRaw, 20) << "gain is asked even during a gesture";
  EXPECT_EQ(after.state.wbMode, 1);
}

}  // namespace
}  // namespace tavrin::channel

/*
 * Checks how a channel's camera state and settings become the message sent to control clients. It
 * covers shutter and white balance labels, which prefer the camera's own text and otherwise look
 * the code up by protocol kind, red and blue trims, zoom rounding and tally matching.
 * make_channel_message combines state, config and an optional tally into one message, and
 * channel_message_json writes it as one JSON object with a fixed key order. The helpers build a
 * default ChannelState with only the field under test set.
 */
#include "control/channel_message.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tavrin::control {
namespace {

using desk::ProtocolKind;

// Returns a default state with only the shutter code and label set; an empty label means the
// camera gave none.
channel::ChannelState with_shutter(std::int32_t code, std::string label = {}) {
  channel::ChannelState state;
  state.shutterCode = code;
  state.shutterLabel = std::move(label);
  return state;
}

channel::ChannelState with_wb(std::int32_t mode, std::string channel_label = {}) {
  channel::ChannelState state;
  state.wbMode = mode;
  state.wbChannel = std::move(channel_label);
  return state;
}

TEST(ShutterLabel, TheCamerasOwnLabelElseTheCodesLowByte) {
  const struct {
    channel::ChannelState state;
    ProtocolKind kind;
    const char* label;
  } cases[] = {
      {with_shutter(9), ProtocolKind::GenericVisca, "1/8000"},
      {with_shutter(34), ProtocolKind::Onvif, "1/25"},
      {with_shutter(35), ProtocolKind::GenericVisca, "\u2014"},
      {with_shutter(8), ProtocolKind::ObsbotTail2, "\u2014"},
      {with_shutter(0x100 + 9), ProtocolKind::GenericVisca, "1/8000"},
      {with_shutter(0), ProtocolKind::KatoVision, "1"},
      {with_shutter(11), ProtocolKind::KatoVision, "1/200"},
      {with_shutter(12), ProtocolKind::KatoVision, "\u2014"},
      {with_shutter(-1), ProtocolKind::GenericVisca, "\u2014"},
      {with_shutter(9, "1/60"), ProtocolKind::GenericVisca, "1/60"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(shutter_label(c.state, c.kind), c.label) << c.state.shutterCode << " on " << int(c.kind);
}

TEST(WhiteBalanceLabel, TheCamerasOwnChannelElseTheModeByKind) {
  const struct {
    channel::ChannelState state;
    ProtocolKind kind;
    const char* label;
  } cases[] = {
      {with_wb(16), ProtocolKind::PanasonicAW, "R/B"},     {with_wb(16), ProtocolKind::Onvif, "R/B"},
      {with_wb(3), ProtocolKind::PanasonicAW, "?"},        {with_wb(3), ProtocolKind::Onvif, "1-PUSH"},
      {with_wb(9), ProtocolKind::PanasonicAW, "VAR"},      {with_wb(1), ProtocolKind::PanasonicAW, "AWB A"},
      {with_wb(6), ProtocolKind::GenericVisca, "CLOUD"},   {with_wb(7), ProtocolKind::GenericVisca, "?"},
      {with_wb(-1), ProtocolKind::GenericVisca, "?"},      {with_wb(0, "Ch B"), ProtocolKind::PanasonicAW, "Ch B"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(white_balance_label(c.state, c.kind), c.label) << c.state.wbMode << " on " << int(c.kind);
}

TEST(ChannelMessage, TrimsRedAndBlueByProtocolKind) {
  const struct {
    ProtocolKind kind;
    std::int32_t red;
    std::int32_t trim;
  } cases[] = {
      {ProtocolKind::ObsbotTail2, 18, 0},     {ProtocolKind::PanasonicAW, 5, 5},
      {ProtocolKind::PanasonicHcRop, -3, -3}, {ProtocolKind::GenericVisca, 128, 0},
      {ProtocolKind::KatoVision, 0, -128},    {ProtocolKind::Onvif, 128, 0},
      {ProtocolKind::ObsbotTailAir, 130, 2},  {ProtocolKind::GenericVisca, std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::min()},
  };
  for (const auto& c : cases) {
    channel::ChannelState state;
    state.rbRed = c.red;
    state.rbBlue = c.red;
    desk::ChannelConfig config;
    config.protocolKind = c.kind;
    // Red and blue get the same raw value, so both trims must come out equal.
    const auto message = make_channel_message(0, state, config, std::nullopt);
    EXPECT_EQ(message.redTrim, c.trim) << int(c.kind);
    EXPECT_EQ(message.blueTrim, c.trim) << int(c.kind);
  }
}

TEST(ZoomToTenths, RoundsHalvesAwayFromZeroAndDropsWhatIsNotFinite) {
  // Rounds to one decimal with halves away from zero: 2.25 gives 2.3 and -2.25 gives -2.3.
  EXPECT_EQ(zoom_to_tenths(2.25), 2.3);
  EXPECT_EQ(zoom_to_tenths(1.0), 1.0);
  EXPECT_EQ(zoom_to_tenths(-2.25), -2.3);
  EXPECT_EQ(zoom_to_tenths(std::nan("")), std::nullopt);
  EXPECT_EQ(zoom_to_tenths(std::numeric_limits<double>::infinity()), std::nullopt);
  // The largest double is refused as well as NaN and infinity.
  EXPECT_EQ(zoom_to_tenths(std::numeric_limits<double>::max()), std::nullopt);
}

TEST(ChannelTally, MatchesTheTrimmedKeyExactly) {
  const tally::TallyStates states = {{"CAM1", tally::TallyState::Program}, {"cam2", tally::TallyState::Preview}};
  using desk::TallyKind;
  // The channel's key is trimmed before lookup, so " CAM1 " finds "CAM1".
  EXPECT_EQ(channel_tally(TallyKind::VMix, " CAM1 ", states), tally::TallyState::Program);
  // The match is case-sensitive: "CAM2" misses "cam2", and a key with no state reads as Off rather
  // than null.
  EXPECT_EQ(channel_tally(TallyKind::VMix, "CAM2", states), tally::TallyState::Off);
  EXPECT_EQ(channel_tally(TallyKind::VMix, "CAM3", {}), tally::TallyState::Off);
  // A blank key, no key, or tally kind none give no tally at all.
  EXPECT_EQ(channel_tally(TallyKind::VMix, " \t", states), std::nullopt);
  EXPECT_EQ(channel_tally(TallyKind::VMix, std::nullopt, states), std::nullopt);
  EXPECT_EQ(channel_tally(TallyKind::None, "CAM1", states), std::nullopt);
}

TEST(ChannelMessageJson, WritesTheTwentyEightKeysInOrder) {
  channel::ChannelState state;
  state.status = channel::ChannelStatus::Online;
  state.statusDetail = "VISCA 10.0.0.7";
  state.card = channel::CardStatus{.present = true, .secondsLeft = 3600};
  state.shutterCode = 9;
  state.zoomRatio = 2.25;
  state.rbRed = 128;
  desk::ChannelConfig config = desk::default_channel(3);
  // Host with surrounding spaces still counts as set, so the channel is enabled.
  config.host = " 10.0.0.7 ";
  config.isEnabled = true;
  config.protocolKind = ProtocolKind::GenericVisca;
  config.presetStored = {7, 2};
  config.presetTracking = {{2, true}, {5, false}, {1, true}};
  // Index 2 becomes id 3; the config's name comes from default_channel(3).
  const auto message = make_channel_message(2, state, config, tally::TallyState::Preview);
  EXPECT_EQ(channel_message_json(message),
            R"({"type":"channel","id":3,"name":"CAM 3","enabled":true,"status":"online",)"
            R"("statusDetail":"VISCA 10.0.0.7","tally":"preview","recording":false,"recordSeconds":0,)"
            R"("card":{"present":true,"secondsLeft":3600},"armed":false,"exposureAuto":true,"iso":100,)"
            R"("gainLabel":"","shutter":"1/8000","shutterCode":9,"wb":"ATW","wbMode":0,"colorTemperature":5600,)"
            R"("redTrim":0,"blueTrim":-110,"focusAuto":true,"focusPosition":50,"focusLabel":"","zoom":2.3,)"
            R"("aiTracking":false,"presetStored":[2,7],"presetTracking":[1,2]})");

  // A blank host disables the channel even though isEnabled is still true.
  config.host = "  ";
  state.zoomRatio = std::nan("");
  const auto blank = make_channel_message(2, state, config, std::nullopt);
  EXPECT_FALSE(blank.enabled);
  const auto text = channel_message_json(blank);
  // No tally and a NaN zoom are both written as JSON null.
  EXPECT_NE(text.find(R"("tally":null,)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("zoom":null,)"), std::string::npos) << text;
}

}  // namespace
}  // namespace tavrin::control

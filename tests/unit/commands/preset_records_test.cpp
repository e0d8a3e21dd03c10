/*
 * Tests the pure preset bookkeeping on a ChannelConfig. It checks which preset numbers each camera
 * protocol accepts for store and clear, what record_stored_preset copies from a channel snapshot
 * into the per-number maps, and that forget_preset removes one number from all of them. It also
 * checks which records gather_preset_recall returns for a recall. No app or channel runs; each
 * test builds its config and snapshot by hand.
 */
#include "commands/preset_records.hpp"

#include <gtest/gtest.h>

namespace tavrin::commands {
namespace {

using desk::ProtocolKind;

// Boundary table: each row is a protocol kind, a preset number and whether that number is
// accepted.
TEST(PresetRecords, CameraRangesOfStoreAndClear) {
  struct Case {
    ProtocolKind kind;
    std::int32_t preset;
    bool in_range;
  };
  // Row examples: PanasonicAW accepts 100 but rejects 0 and 101; Onvif rejects 0 but accepts
  // 100000.
  const Case cases[] = {
      {ProtocolKind::GenericVisca, 0, false},  {ProtocolKind::GenericVisca, 1, true},
      {ProtocolKind::ObsbotTail2, 255, true},  {ProtocolKind::ObsbotTail2, 256, false},  // byte FF
      {ProtocolKind::KatoVision, 300, false},  {ProtocolKind::ObsbotTailAir, -1, false},
      {ProtocolKind::PanasonicAW, 100, true},  {ProtocolKind::PanasonicAW, 101, false},
      {ProtocolKind::PanasonicAW, 0, false},   {ProtocolKind::Onvif, 0, false},
      {ProtocolKind::Onvif, 100000, true},     {ProtocolKind::PanasonicHcRop, 1, true},
  };
  // The failure message prints the kind's integer value and the number, to identify the failing
  // row.
  for (const auto& c : cases)
    EXPECT_EQ(preset_in_camera_range(c.kind, c.preset), c.in_range)
        << static_cast<int>(c.kind) << " preset " << c.preset;
}

// Starts with stale tracking and advanced-tracking entries for preset 3, to show which ones a
// store replaces.
TEST(PresetRecords, StoreOnOnvifWithManualFocus) {
  desk::ChannelConfig channel;
  channel.presetTracking[3] = true;
  channel.presetAdvancedTracking[3] = {.trackMode = 1};
  channel::ChannelState snapshot;
  snapshot.focusAuto = false;
  snapshot.focusPosition = 420;
  snapshot.aiTracking = true;  // ONVIF is no tracking kind
  snapshot.exposureAuto = false;
  snapshot.shutterCode = 21;
  snapshot.iso = 800;
  snapshot.exposureCompensation = 7;
  snapshot.flicker = 2;
  snapshot.backlight = true;
  // Storing 3 marks it stored, keeps the manual focus position, and copies all six exposure fields
  // from the snapshot.
  record_stored_preset(channel, ProtocolKind::Onvif, snapshot, 3);
  EXPECT_EQ(channel.presetStored, std::set<std::int32_t>{3});
  // The stale tracking flag is dropped, because the snapshot's aiTracking is not recorded for this
  // kind.
  EXPECT_TRUE(channel.presetTracking.empty());
  EXPECT_EQ(channel.presetFocus, (std::map<std::int32_t, std::int32_t>{{3, 420}}));
  EXPECT_EQ(channel.presetAdvancedTracking.at(3).trackMode, 1);  // left alone
  EXPECT_EQ(channel.presetExposure.at(3), (desk::PresetExposure{.exposureAuto = false,
                                                                 .shutterCode = 21,
                                                                 .iso = 800,
                                                                 .exposureCompensation = 7,
                                                                 .backlight = true,
                                                                 .flicker = 2}));
}

// Each kind starts with a stale true flag for preset 5; the flag survives only where tracking is
// recorded.
TEST(PresetRecords, TrackingIsRecordedOnTrackingKindsOnly) {
  channel::ChannelState snapshot;
  snapshot.aiTracking = true;
  for (auto [kind, recorded] : {std::pair{ProtocolKind::PanasonicAW, true}, std::pair{ProtocolKind::GenericVisca, false},
                                std::pair{ProtocolKind::KatoVision, true}}) {
    desk::ChannelConfig channel;
    channel.presetTracking[5] = true;
    record_stored_preset(channel, kind, snapshot, 5);
    EXPECT_EQ(channel.presetTracking.contains(5), recorded) << static_cast<int>(kind);
    // None of these three kinds records advanced tracking settings, even with aiTracking on.
    EXPECT_TRUE(channel.presetAdvancedTracking.empty());
  }
}

// A stale focus entry for preset 2 sits in the config before the store.
TEST(PresetRecords, StoreOnTail2WithAutoFocusDropsFocusAndRecordsTrackingSettings) {
  desk::ChannelConfig channel;
  channel.presetFocus[2] = 100;
  channel::ChannelState snapshot;
  snapshot.focusAuto = true;
  snapshot.trackMode = 2;
  snapshot.trackSpeed = 3;
  snapshot.autoZoom = 1;
  snapshot.onlyMe = true;
  record_stored_preset(channel, ProtocolKind::ObsbotTail2, snapshot, 2);
  // With auto focus on, storing removes the old focus entry instead of writing one.
  EXPECT_TRUE(channel.presetFocus.empty());
  EXPECT_EQ(channel.presetAdvancedTracking.at(2),
            (desk::PresetAdvancedTracking{.onlyMe = true, .trackMode = 2, .trackSpeed = 3, .autoZoom = 1}));
}

// On ObsbotTail2 with manual focus and tracking on, each store fills all five per-preset maps.
TEST(PresetRecords, ForgetRemovesEveryRecordOfTheNumberOnly) {
  desk::ChannelConfig channel;
  channel::ChannelState snapshot;
  snapshot.focusAuto = false;
  snapshot.aiTracking = true;
  // Two numbers stored, so the forget can be checked to leave the other number's entries in place.
  record_stored_preset(channel, ProtocolKind::ObsbotTail2, snapshot, 4);
  record_stored_preset(channel, ProtocolKind::ObsbotTail2, snapshot, 6);
  forget_preset(channel, 4);
  forget_preset(channel, 9);  // nothing recorded: no error
  EXPECT_EQ(channel.presetStored, std::set<std::int32_t>{6});
  // Each map keeps exactly the entry for preset 6.
  EXPECT_EQ(channel.presetTracking.size(), 1u);
  EXPECT_EQ(channel.presetFocus.size(), 1u);
  EXPECT_EQ(channel.presetAdvancedTracking.size(), 1u);
  EXPECT_EQ(channel.presetExposure.size(), 1u);
}

// An empty config gives an empty recall; records are then added one at a time.
TEST(PresetRecords, RecallGathersWhatIsThere) {
  desk::ChannelConfig channel;
  EXPECT_TRUE(gather_preset_recall(channel, 1).empty());

  channel.presetTracking[1] = false;  // a stored false counts as absent
  channel.presetAdvancedTracking[1] = {.trackMode = 2};
  channel.presetExposure[1] = {.iso = 400};
  PresetRecall recall = gather_preset_recall(channel, 1);
  EXPECT_FALSE(recall.tracking);
  EXPECT_TRUE(recall.advanced);
  EXPECT_FALSE(recall.exposure);  // exposure recall is off
  EXPECT_FALSE(recall.focus);

  // With exposure recall enabled and a focus entry added, both come back, with the stored values.
  channel.expRecallEnabled = true;
  channel.presetFocus[1] = 30;
  recall = gather_preset_recall(channel, 1);
  ASSERT_TRUE(recall.exposure);
  EXPECT_EQ(recall.exposure->iso, 400);
  EXPECT_EQ(recall.focus, 30);
}

}  // namespace
}  // namespace tavrin::commands

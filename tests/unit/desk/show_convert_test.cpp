/*
 * Checks conversion between a show file and a desk. desk_from_show takes channels, tally, view
 * mode and the optional sections from the show, and keeps certain values from the current desk.
 * show_channel_to_config maps one show channel to a ChannelConfig, and show_file_from_desk goes
 * the other way without passwords. Results are usually normalized before checking, so slot filling
 * and clamping show up here too.
 */
#include "desk/show_convert.hpp"

#include "desk/normalize.hpp"

#include <gtest/gtest.h>

namespace tavrin::desk {
namespace {

ShowChannel show_channel(std::uint64_t id, std::string name) {
  // Each id gets its own host, so a check can tell which of two same-id channels was kept.
  return ShowChannel{.id = id, .name = std::move(name), .host = "10.0.0." + std::to_string(id), .port = 1259,
                     .isEnabled = true};
}

// Every section differs from its default, so each check can tell whether a value came from the
// show or from this desk.
Desk current_desk() {
  Desk desk;
  desk.tally = {TallyKind::Obs, "old", 1, "tally-secret"};
  desk.speeds = {5, 6, 7};
  desk.presetTrackingDelay = 2.5;
  desk.midiMap.bindings["k"] = {MidiBindingKind::Note, 1, 2};
  desk.control = {false, 7000};
  desk.cameraState = CameraState{"t", {}};
  return desk;
}

TEST(DeskFromShow, TheFirstChannelOfEachIdAndDefaultsForTheRest) {
  ShowFile show;
  // Only the first of the two id 3 channels is kept, and id 12 lies outside the slots. All other
  // slots receive default channels.
  show.channels = {show_channel(3, "first"), show_channel(3, "second"), show_channel(12, "twelve")};
  const Desk desk = normalize_desk_channels(desk_from_show(show, current_desk()));
  ASSERT_EQ(desk.channels.size(), 8u);
  EXPECT_EQ(desk.channels[2].name, "first");
  EXPECT_EQ(desk.channels[2].host, "10.0.0.3");
  for (std::uint64_t slot : {0, 1, 3, 4, 5, 6, 7}) EXPECT_EQ(desk.channels[slot], default_channel(slot + 1)) << slot;
}

TEST(DeskFromShow, WhatComesFromTheShowAndWhatFromTheCurrentDesk) {
  const Desk current = current_desk();
  ShowFile bare;
  bare.tally = {TallyKind::Obs, "obs.local", 4455};
  bare.viewMode = "Eight";
  Desk desk = desk_from_show(bare, current);
  // The show's tally has no password, so the current one is kept while kind, host and port come
  // from the show.
  EXPECT_EQ(desk.tally, (TallyConfig{TallyKind::Obs, "obs.local", 4455, "tally-secret"}));
  EXPECT_EQ(desk.viewMode, "four");
  EXPECT_EQ(desk.speeds, current.speeds);
  EXPECT_EQ(desk.presetTrackingDelay, 2.5);
  // An absent midiMap or cameraState in the show clears it on the desk, while absent speeds and
  // delay keep the current values. In both cases control comes from the current desk.
  EXPECT_TRUE(desk.midiMap.bindings.empty());
  EXPECT_EQ(desk.control, current.control);
  EXPECT_FALSE(desk.cameraState);

  ShowFile full = bare;
  full.tally.kind = TallyKind::VMix;
  full.viewMode = "ndi";
  full.speeds = ShowSpeeds{30, 30, 30};
  full.presetTrackingDelay = 9.0;
  full.midiMap = MidiControlMap{{{"x", {MidiBindingKind::ControlChange, 0, 1}}}};
  full.cameraState = CameraState{"2025-01-01T00:00:00Z", {{1, "CAM 1", {}}}};
  desk = normalize_desk_channels(desk_from_show(full, current));
  // When the show's tally kind differs from the current desk's, the stored password is not kept.
  EXPECT_EQ(desk.tally.password, "");
  EXPECT_EQ(desk.viewMode, "ndi");
  // The show's speeds of 30 are clamped by normalization to 24, 23 and 7.
  EXPECT_EQ(desk.speeds, (Speeds{24, 23, 7}));
  EXPECT_EQ(desk.presetTrackingDelay, 9.0);  // no range check
  EXPECT_EQ(desk.midiMap, *full.midiMap);
  EXPECT_EQ(desk.control, current.control);
  EXPECT_EQ(desk.cameraState, full.cameraState);
}

TEST(ShowChannelToConfig, TakesEveryShowValue) {
  ShowChannel show = show_channel(5, "five");
  show.tallyKey = "3";
  show.midiBinding = MidiBinding{MidiBindingKind::Note, 2, 3};
  show.isRecordArmed = true;
  show.isExpRecallEnabled = true;
  show.protocolKind = ProtocolKind::PanasonicAW;
  show.viscaTransport = ViscaTransport::RawTCP;
  show.username = "user";
  show.ndiSource = "ndi";
  show.presetTracking = {{{1, true}}};
  show.presetFocus = {{{1, 2}}};
  show.presetAdvancedTracking = {{{1, {true, 1, 2, 3}}}};
  show.presetStored = {{1}};
  show.presetExposure = {{{1, {true, 1, 2, 3, true, 4}}}};
  const ChannelConfig c = show_channel_to_config(show);
  // A show channel has no password field, so the config's password is empty.
  EXPECT_EQ(c, (ChannelConfig{5, "five", "10.0.0.5", 1259, true, true, ProtocolKind::PanasonicAW,
                              ViscaTransport::RawTCP, "user", "", "ndi", "3", MidiBinding{MidiBindingKind::Note, 2, 3},
                              *show.presetTracking, *show.presetFocus, *show.presetAdvancedTracking,
                              *show.presetStored, *show.presetExposure, true}));
  // And back: a saved desk channel reads as itself, less its password.
  Desk desk;
  desk.channels[4] = c;
  desk.channels[4].password = "secret";
  // Converting the desk to a show and back gives the channel without the password set above.
  EXPECT_EQ(show_channel_to_config(show_file_from_desk(desk, "t", "v").channels[4]), c);
}

}  // namespace
}  // namespace tavrin::desk

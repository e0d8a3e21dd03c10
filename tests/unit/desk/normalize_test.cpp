/*
 * Checks desk_default, normalize_desk_channels, normalize_view_mode and the copy helpers.
 * Normalization rebuilds the channels into eight slots with ids 1 to 8, keeping the first channel
 * of each id and filling gaps with default_channel. It also turns blank names into CAM plus the
 * id, maps unknown view modes to four and clamps speeds, leaving the delay as it is. The snapshot
 * tests check that copies do not share maps or sets with the desk they came from.
 */
#include "desk/normalize.hpp"

#include <gtest/gtest.h>

namespace tavrin::desk {
namespace {

std::vector<std::uint64_t> ids(const Desk& desk) {
  std::vector<std::uint64_t> out;
  for (const auto& channel : desk.channels) out.push_back(channel.id);
  return out;
}

// Starts from the default record for the id, so two channels from this helper differ only in id
// and name.
ChannelConfig channel(std::uint64_t id, std::string name) {
  ChannelConfig c = default_channel(id);
  c.name = std::move(name);
  return c;
}

const std::vector<std::uint64_t> kSlotIds{1, 2, 3, 4, 5, 6, 7, 8};

TEST(DeskDefault, HoldsEightDefaultChannelsAndDefaultSections) {
  const Desk desk = desk_default();
  ASSERT_EQ(ids(desk), kSlotIds);
  EXPECT_EQ(desk.channels[4].name, "CAM 5");
  EXPECT_EQ(desk.channels[4].port, 52381);
  EXPECT_FALSE(desk.channels[4].isEnabled);
  EXPECT_EQ(desk.viewMode, "four");
  EXPECT_EQ(desk.speeds, (Speeds{12, 10, 4}));
  EXPECT_EQ(desk.tally, (TallyConfig{TallyKind::None, "", 8099, ""}));
  EXPECT_TRUE(desk.midiMap.bindings.empty());
  EXPECT_EQ(desk.control, (ControlConfig{true, 9110}));
  EXPECT_FALSE(desk.cameraState);
  EXPECT_EQ(desk.presetTrackingDelay, 1.0);
  // A value-initialized ChannelConfig equals default_channel(1), which is why a read channel with
  // no name takes CAM 1.
  EXPECT_EQ(ChannelConfig{}, default_channel(1));
}

TEST(NormalizeDesk, EmptyChannelListGivesTheEightDefaults) {
  Desk desk;
  desk.channels.clear();
  const Desk normal = normalize_desk_channels(desk);
  EXPECT_EQ(normal.channels, build_default_channels());
}

TEST(NormalizeDesk, PutsChannelsInSlotOrderAndDropsStrays) {
  Desk desk;
  // Ids 0 and 9 fall outside the slots and are dropped. Of the two id 3 entries, the first in list
  // order wins. No entry has id 2, so slot 2 gets default_channel(2).
  desk.channels = {channel(9, "nine"), channel(3, "first three"), channel(0, "zero"),
                   channel(3, "second three"), channel(8, "eight"), channel(1, "one")};
  const Desk normal = normalize_desk_channels(desk);
  ASSERT_EQ(ids(normal), kSlotIds);
  EXPECT_EQ(normal.channels[0].name, "one");
  EXPECT_EQ(normal.channels[1], default_channel(2));
  EXPECT_EQ(normal.channels[2].name, "first three");
  EXPECT_EQ(normal.channels[7].name, "eight");
}

TEST(NormalizeDesk, ReversedChannelsComeOutInSlotOrder) {
  Desk desk;
  desk.channels.clear();
  for (std::uint64_t id = 8; id >= 1; --id) desk.channels.push_back(channel(id, "n" + std::to_string(id)));
  const Desk normal = normalize_desk_channels(desk);
  ASSERT_EQ(ids(normal), kSlotIds);
  EXPECT_EQ(normal.channels[0].name, "n1");
}

TEST(NormalizeDesk, BlankNamesBecomeCamAndTheirId) {
  Desk desk;
  desk.channels[2].name = "   ";
  desk.channels[3].name = "";
  desk.channels[4].name = "\u3000\t\u00a0";  // ideographic space, tab, no-break space
  desk.channels[5].name = " A ";
  // Names made only of whitespace, including the non-ASCII spaces, count as blank. A name with
  // visible text keeps its surrounding spaces.
  const Desk normal = normalize_desk_channels(desk);
  EXPECT_EQ(normal.channels[2].name, "CAM 3");
  EXPECT_EQ(normal.channels[3].name, "CAM 4");
  EXPECT_EQ(normal.channels[4].name, "CAM 5");
  EXPECT_EQ(normal.channels[5].name, " A ");
}

TEST(NormalizeDesk, ViewModes) {
  const std::pair<std::string, std::string> cases[] = {
      {"eight", "eight"}, {"ndi", "ndi"},   {"ndiGrid1", "ndiGrid1"}, {"ndiGrid2", "ndiGrid2"},
      {"four", "four"},   {"Eight", "four"}, {"", "four"},             {"grid", "four"}};
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(normalize_view_mode(in), out) << in;
    Desk desk;
    desk.viewMode = in;
    EXPECT_EQ(normalize_desk_channels(desk).viewMode, out) << in;
  }
}

TEST(NormalizeDesk, ClampsSpeedsAndLeavesTheDelay) {
  const std::pair<Speeds, Speeds> cases[] = {
      {{0, 0, 0}, {1, 1, 1}}, {{30, 30, 30}, {24, 23, 7}}, {{-5, 12, 9}, {1, 12, 7}}, {{12, 10, 4}, {12, 10, 4}}};
  for (const auto& [in, out] : cases) {
    Desk desk;
    desk.speeds = in;
    desk.presetTrackingDelay = 7.5;
    const Desk normal = normalize_desk_channels(desk);
    EXPECT_EQ(normal.speeds, out);
    EXPECT_EQ(normal.presetTrackingDelay, 7.5);
  }
}

// Changes made to either side after the copy must not reach the other. snapshot_desk and
// clone_channel_config must therefore give copies with their own maps and sets.
TEST(SnapshotDesk, SharesNothingWithTheDesk) {
  Desk desk;
  desk.channels[0].presetFocus[3] = 40;
  Desk snapshot = snapshot_desk(desk);
  snapshot.channels[0].presetFocus[3] = 99;
  snapshot.channels[0].presetStored.insert(3);
  EXPECT_EQ(desk.channels[0].presetFocus.at(3), 40);
  EXPECT_TRUE(desk.channels[0].presetStored.empty());

  const Desk earlier = snapshot_desk(desk);
  desk.speeds.pan = 1;
  desk.channels[1].name = "changed";
  EXPECT_EQ(earlier.speeds.pan, 12);
  EXPECT_EQ(earlier.channels[1].name, "CAM 2");

  ChannelConfig clone = clone_channel_config(desk.channels[0]);
  clone.presetFocus.clear();
  EXPECT_EQ(desk.channels[0].presetFocus.size(), 1u);
}

}  // namespace
}  // namespace tavrin::desk

/*
 * Checks the small steps that write channel state and runtime fields: AW gain labels, preset
 * tracking, field stores, clamped picture values, configuration reads, per-reading send tickets,
 * poll and reading holds, and reply hex text. Steps that touch the runtime go through
 * ChannelFixture, so they run on the channel strand. The fixture's published() and send_counts
 * show that a store alone neither publishes nor counts a send.
 */
#include "channel/planning/store_steps.hpp"
#include "channel/readings/reading_hold.hpp"
#include "channel/readings/reading_query.hpp"
#include "channel/runtime/state_publication.hpp"
#include "channel/sends/send_path.hpp"
#include "support/channel_strand.hpp"
#include "unit/channel/channel_fixture.hpp"

#include <gtest/gtest.h>

namespace tavrin::channel::test {
namespace {

using namespace std::chrono_literals;
using transport::ViscaInquiryKind;

TEST(StoreSteps, AwGainLabels) {
  // Codes 8 to 50 read as decibels from code − 8: 20 gives 12dB and 50 gives 42dB. Code 128 reads
  // as AGC. Any other code prints as lowercase hex, such as 51 as 0x33.
  const std::pair<std::uint32_t, const char*> cases[] = {
      {128, "AGC"}, {8, "0dB"}, {20, "12dB"}, {50, "42dB"}, {7, "0x7"}, {51, "0x33"}, {200, "0xc8"}, {0, "0x0"}};
  for (const auto& [code, label] : cases) EXPECT_EQ(aw_gain_label(code), label) << code;
}

TEST(StoreSteps, AwGainStoresCodeAndLabel) {
  ChannelState state;
  store_aw_gain(20)(state);
  EXPECT_EQ(state.gainRaw, 20);
  EXPECT_EQ(state.gainLabel, "12dB");
}

TEST(StoreSteps, LastPresetFollowsRecallsAndOnlyItsOwnClear) {
  ChannelState state;
  // A clear resets lastPreset only when it names the preset last recalled. Clearing 3 keeps 5, and
  // clearing 5 twice leaves nullopt.
  store_preset_recalled(5)(state);
  EXPECT_EQ(state.lastPreset, 5);
  store_preset_cleared(3)(state);
  EXPECT_EQ(state.lastPreset, 5);
  store_preset_cleared(5)(state);
  EXPECT_EQ(state.lastPreset, std::nullopt);
  store_preset_cleared(5)(state);
  EXPECT_EQ(state.lastPreset, std::nullopt);
}

TEST(StoreSteps, AFieldIsWrittenWithoutPublishing) {
  ChannelFixture channel;
  channel.run(store_state_field(channel.runtime(), &ChannelState::zoomRatio, 2.5));
  channel.run(store_state_field(channel.runtime(), &ChannelState::onlyMe, true));
  EXPECT_EQ(channel.state().zoomRatio, 2.5);
  EXPECT_TRUE(channel.state().onlyMe);
  EXPECT_TRUE(channel.published().empty());
}

TEST(StoreSteps, PictureValuesAreClampedBeforeTheyAreStored) {
  ChannelFixture channel;
  // Hue is clamped to 0..100 before it is stored: -20 gives 0, 150 gives 100, and 37 is kept.
  for (const auto& [value, stored] : {std::pair{-20, 0}, {150, 100}, {37, 37}}) {
    channel.run(apply_picture_value(channel.runtime(), kHueSetting, value));
    EXPECT_EQ(channel.state().hue, stored);
  }
  // No VISCA link: nothing was published and no send was counted.
  EXPECT_TRUE(channel.published().empty());
  EXPECT_TRUE(channel.read_field(&ChannelRuntime::send_counts).empty());
}

TEST(StoreSteps, ConfigurationAndAwTargetAreCopies) {
  desk::ChannelConfig config;
  config.host = "10.0.0.9";
  ChannelFixture channel(config);
  EXPECT_EQ(channel.run(read_channel_config(channel.runtime())).host, "10.0.0.9");
  // A fixture with no connection has no current link.
  EXPECT_EQ(channel.run(current_link(channel.runtime())), nullptr);
}

TEST(SendTickets, OnlyTheNewestTicketOfAReadingIsNewest) {
  ChannelFixture channel;
  auto& runtime = *channel.runtime();
  // Tickets start at 1 per reading kind. Before any is taken, ticket 0 is not newest, and each new
  // ticket makes older ones stale.
  EXPECT_FALSE(is_newest_send(runtime, ViscaInquiryKind::Gain, 0));
  const auto first = take_send_ticket(runtime, ViscaInquiryKind::Gain);
  EXPECT_EQ(first, 1u);
  EXPECT_TRUE(is_newest_send(runtime, ViscaInquiryKind::Gain, first));
  const auto second = take_send_ticket(runtime, ViscaInquiryKind::Gain);
  EXPECT_FALSE(is_newest_send(runtime, ViscaInquiryKind::Gain, first));
  EXPECT_TRUE(is_newest_send(runtime, ViscaInquiryKind::Gain, second));
  // Readings count apart.
  EXPECT_EQ(take_send_ticket(runtime, ViscaInquiryKind::Iris), 1u);
  EXPECT_TRUE(is_newest_send(runtime, ViscaInquiryKind::Gain, second));
}

TEST(ReadingHolds, ALaterPollHoldReplacesAnEarlierOneEvenWhenShorter) {
  ChannelFixture channel;
  auto& runtime = *channel.runtime();
  // The later, shorter hold wins: the deadline lies between the time before the second call plus
  // 500 ms and now plus 500 ms, well short of two seconds.
  hold_polling_until(runtime, 2s);
  const auto before = std::chrono::steady_clock::now();
  hold_polling_until(runtime, 500ms);
  const auto deadline = channel.read_field(&ChannelRuntime::poll_hold_until);
  EXPECT_LE(deadline, std::chrono::steady_clock::now() + 500ms);
  EXPECT_GE(deadline, before + 500ms);
}

TEST(ReadingHolds, AHeldReadingIsNoLongerSuppressed) {
  ChannelFixture channel;
  tavrin::test::on_channel_strand(channel.runtime(), [](ChannelRuntime& runtime) {
    runtime.reading_control.suppressed.insert(ViscaInquiryKind::Shutter);
  });
  // Holding a reading removes it from the suppressed set, yet it still counts as suppressed now.
  // At its hold deadline it no longer does.
  channel.run(hold_reading(channel.runtime(), ViscaInquiryKind::Shutter, 300ms));
  const auto control = channel.read_field(&ChannelRuntime::reading_control);
  EXPECT_FALSE(control.suppressed.contains(ViscaInquiryKind::Shutter));
  EXPECT_TRUE(is_reading_suppressed(control, ViscaInquiryKind::Shutter));
  EXPECT_FALSE(is_reading_suppressed(control, ViscaInquiryKind::Shutter, control.holds.at(ViscaInquiryKind::Shutter)));
}

TEST(ReadingQuery, ReplyHexText) {
  // Bytes print as uppercase two-digit hex joined by single spaces, and an empty reply gives an
  // empty string.
  const std::pair<std::vector<std::uint8_t>, const char*> cases[] = {
      {{}, ""}, {{0x00, 0x02}, "00 02"}, {{0x0A, 0x0B}, "0A 0B"}, {{0xFE}, "FE"}};
  for (const auto& [data, text] : cases) EXPECT_EQ(format_reply_hex(data), text);
}

}  // namespace
}  // namespace tavrin::channel::test

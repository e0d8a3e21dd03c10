/*
 * Checks the helpers that keep a channel's cached state and reading control: command results,
 * unsupported readings, suppression and holds, snapshots, and how a camera reply is described into
 * state. Most calls run on the channel's strand through ChannelFixture. The fixture's published()
 * list shows whether a helper sent the state on, and state() shows the cached copy.
 */
#include "channel/runtime/state_publication.hpp"

#include "unit/channel/channel_fixture.hpp"

#include <gtest/gtest.h>

namespace tavrin::channel {
namespace {

using namespace std::chrono_literals;
using Kind = transport::ViscaInquiryKind;
using test::ChannelFixture;

// Each error text adds one to requestsFailed and becomes lastError. A nullopt result clears the
// error but leaves the count at 2. Neither publishes.
TEST(RecordCommandResult, FailuresCountAndASuccessClearsTheError) {
  ChannelFixture channel;
  channel.on_strand([](ChannelRuntime& runtime) { record_command_result(runtime, "No reply from camera"); });
  channel.on_strand([](ChannelRuntime& runtime) { record_command_result(runtime, "Camera refused: syntax error"); });
  EXPECT_EQ(channel.state().diagnostics.requestsFailed, 2u);
  EXPECT_EQ(channel.state().lastError, "Camera refused: syntax error");
  channel.on_strand([](ChannelRuntime& runtime) { record_command_result(runtime, std::nullopt); });
  EXPECT_EQ(channel.state().lastError, std::nullopt);
  EXPECT_EQ(channel.state().diagnostics.requestsFailed, 2u);
  EXPECT_TRUE(channel.published().empty());
}

// Hue found twice is listed once, in first-found order.
TEST(MarkReadingUnsupported, KeepsEachNameOnceInTheOrderFound) {
  ChannelFixture channel;
  for (Kind kind : {Kind::Hue, Kind::OnlyMe, Kind::Hue})
    channel.on_strand([&](ChannelRuntime& runtime) { mark_reading_unsupported(runtime, kind); });
  EXPECT_EQ(channel.state().diagnostics.unsupported, (std::vector<std::string>{"Hue", "OnlyMe"}));
}

TEST(IsReadingSuppressed, SuppressedOrHeldUntilTheDeadline) {
  const auto now = std::chrono::steady_clock::now();
  ReadingControl control;
  control.suppressed = {Kind::Iris};
  // A reading is held only while its deadline is after now. Gain one second ahead is held. Hue due
  // exactly now and Shutter a second past are not. Record, which appears in neither, is free.
  control.holds = {{Kind::Gain, now + 1s}, {Kind::Hue, now}, {Kind::Shutter, now - 1s}};
  const std::pair<Kind, bool> cases[] = {
      {Kind::Iris, true}, {Kind::Gain, true}, {Kind::Hue, false}, {Kind::Shutter, false}, {Kind::Record, false}};
  for (const auto& [kind, held] : cases)
    EXPECT_EQ(is_reading_suppressed(control, kind, now), held) << transport::visca_inquiry_name(kind);
}

TEST(SnapshotChannelState, CarriesTheConvergingFlag) {
  ChannelFixture channel;
  channel.write_field(&ChannelRuntime::converging_shutter, true);
  // A snapshot carries converging_shutter at once, but the cached state only gets it after
  // publish_channel_state, which publishes exactly one state.
  const auto snapshot = [](ChannelRuntime& runtime) { return snapshot_channel_state(runtime); };
  EXPECT_TRUE(channel.on_strand(snapshot).convergingShutter);
  EXPECT_FALSE(channel.state().convergingShutter);
  channel.on_strand([](ChannelRuntime& runtime) { publish_channel_state(runtime); });
  ASSERT_EQ(channel.published().size(), 1u);
  EXPECT_TRUE(channel.published()[0].convergingShutter);
}

TEST(DescribeCameraReading, HonoursHoldsUnlessForced) {
  ChannelFixture channel;
  channel.run([](std::shared_ptr<ChannelRuntime> runtime) -> boost::asio::awaitable<void> {
    runtime->reading_control.holds[Kind::Gain] = std::chrono::steady_clock::now() + 1h;
    co_return;
  }(channel.runtime()));
  // Under the Gain hold, the raw code 3 is still stored but ISO stays 100. The forced call with
  // 0x04 ignores the hold, sets ISO 400 and writes the Gain feedback. Nothing is published.
  channel.on_strand([](ChannelRuntime& runtime) { describe_camera_reading(runtime, Kind::Gain, {0x03}, false); });
  EXPECT_EQ(channel.state().gainRaw, 3);
  EXPECT_EQ(channel.state().iso, 100);
  channel.on_strand([](ChannelRuntime& runtime) { describe_camera_reading(runtime, Kind::Gain, {0x04}, true); });
  EXPECT_EQ(channel.state().iso, 400);
  EXPECT_EQ(channel.state().diagnostics.feedback.at("Gain"), "ISO 400");
  EXPECT_TRUE(channel.published().empty());
}

TEST(DescribeCameraReading, UpdatesTheManualFlagAndReportsARecordingStop) {
  desk::ChannelConfig tail2;
  tail2.protocolKind = desk::ProtocolKind::ObsbotTail2;
  ChannelFixture channel(tail2);
  channel.write_field(&ChannelRuntime::wb_manual, true);
  channel.on_strand(
      [](ChannelRuntime& runtime) { describe_camera_reading(runtime, Kind::WhiteBalanceMode, {0x01}, false); });
  EXPECT_FALSE(channel.read_field(&ChannelRuntime::wb_manual));
  EXPECT_EQ(channel.state().wbMode, 1);

  // Recording on, then off, then off again yields a single stop entry. The repeated off reply
  // reports nothing new.
  channel.on_strand([](ChannelRuntime& runtime) { describe_camera_reading(runtime, Kind::Record, {0x01}, false); });
  channel.on_strand([](ChannelRuntime& runtime) { describe_camera_reading(runtime, Kind::Record, {0x00}, false); });
  channel.on_strand([](ChannelRuntime& runtime) { describe_camera_reading(runtime, Kind::Record, {0x00}, false); });
  EXPECT_EQ(channel.stopped_recording(), (std::vector<std::size_t>{2}));
}

}  // namespace
}  // namespace tavrin::channel

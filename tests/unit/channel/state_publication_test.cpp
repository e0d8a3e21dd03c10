#include "channel/state_publication.hpp"

#include "unit/channel/channel_fixture.hpp"

#include <gtest/gtest.h>

namespace tavrin::channel {
namespace {

using namespace std::chrono_literals;
using Kind = transport::ViscaInquiryKind;
using test::ChannelFixture;

TEST(RecordCommandResult, FailuresCountAndASuccessClearsTheError) {
  ChannelFixture channel;
  channel.run(record_command_result(channel.runtime(), "No reply from camera"));
  channel.run(record_command_result(channel.runtime(), "Camera refused: syntax error"));
  EXPECT_EQ(channel.state().diagnostics.requestsFailed, 2u);
  EXPECT_EQ(channel.state().lastError, "Camera refused: syntax error");
  channel.run(record_command_result(channel.runtime(), std::nullopt));
  EXPECT_EQ(channel.state().lastError, std::nullopt);
  EXPECT_EQ(channel.state().diagnostics.requestsFailed, 2u);
  EXPECT_TRUE(channel.published().empty());
}

TEST(MarkReadingUnsupported, KeepsEachNameOnceInTheOrderFound) {
  ChannelFixture channel;
  for (Kind kind : {Kind::Hue, Kind::OnlyMe, Kind::Hue})
    channel.run(mark_reading_unsupported(channel.runtime(), kind));
  EXPECT_EQ(channel.state().diagnostics.unsupported, (std::vector<std::string>{"Hue", "OnlyMe"}));
}

TEST(IsReadingSuppressed, SuppressedOrHeldUntilTheDeadline) {
  const auto now = std::chrono::steady_clock::now();
  ReadingControl control;
  control.suppressed = {Kind::Iris};
  control.holds = {{Kind::Gain, now + 1s}, {Kind::Hue, now}, {Kind::Shutter, now - 1s}};
  const std::pair<Kind, bool> cases[] = {
      {Kind::Iris, true}, {Kind::Gain, true}, {Kind::Hue, false}, {Kind::Shutter, false}, {Kind::Record, false}};
  for (const auto& [kind, held] : cases)
    EXPECT_EQ(is_reading_suppressed(control, kind, now), held) << transport::visca_inquiry_name(kind);
}

TEST(SnapshotChannelState, CarriesTheConvergingFlag) {
  ChannelFixture channel;
  channel.write_field(&ChannelRuntime::converging_shutter, true);
  EXPECT_TRUE(channel.run(snapshot_channel_state(channel.runtime())).convergingShutter);
  EXPECT_FALSE(channel.state().convergingShutter);
  channel.run(publish_channel_state(channel.runtime()));
  ASSERT_EQ(channel.published().size(), 1u);
  EXPECT_TRUE(channel.published()[0].convergingShutter);
}

TEST(DescribeCameraReading, HonoursHoldsUnlessForced) {
  ChannelFixture channel;
  channel.run([](std::shared_ptr<ChannelRuntime> runtime) -> boost::asio::awaitable<void> {
    runtime->reading_control.holds[Kind::Gain] = std::chrono::steady_clock::now() + 1h;
    co_return;
  }(channel.runtime()));
  channel.run(describe_camera_reading(channel.runtime(), Kind::Gain, {0x03}, false));
  EXPECT_EQ(channel.state().gainRaw, 3);
  EXPECT_EQ(channel.state().iso, 100);
  channel.run(describe_camera_reading(channel.runtime(), Kind::Gain, {0x04}, true));
  EXPECT_EQ(channel.state().iso, 400);
  EXPECT_EQ(channel.state().diagnostics.feedback.at("Gain"), "ISO 400");
  EXPECT_TRUE(channel.published().empty());
}

TEST(DescribeCameraReading, UpdatesTheManualFlagAndReportsARecordingStop) {
  desk::ChannelConfig tail2;
  tail2.protocolKind = desk::ProtocolKind::ObsbotTail2;
  ChannelFixture channel(tail2);
  channel.write_field(&ChannelRuntime::wb_manual, true);
  channel.run(describe_camera_reading(channel.runtime(), Kind::WhiteBalanceMode, {0x01}, false));
  EXPECT_FALSE(channel.read_field(&ChannelRuntime::wb_manual));
  EXPECT_EQ(channel.state().wbMode, 1);

  channel.run(describe_camera_reading(channel.runtime(), Kind::Record, {0x01}, false));
  channel.run(describe_camera_reading(channel.runtime(), Kind::Record, {0x00}, false));
  channel.run(describe_camera_reading(channel.runtime(), Kind::Record, {0x00}, false));
  EXPECT_EQ(channel.stopped_recording(), (std::vector<std::size_t>{2}));
}

}  // namespace
}  // namespace tavrin::channel

/*
 * Tests recall_camera_settings_on_channel and wait_while_busy on a ChannelFixture whose recall
 * timing is cut to milliseconds. A recall waits for the channel to be online. It is skipped if the
 * channel stays offline and sent if the channel comes online in time. Manual red/blue values are
 * cached within each protocol kind's bounds. Every task runs on the channel's strand, because only
 * there may it touch the runtime's fields.
 */
#include "channel/channel.hpp"

#include "channel/recalls/preset_recall.hpp"
#include "core/timeout.hpp"
#include "unit/channel/channel_fixture.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include <gtest/gtest.h>

namespace tavrin::channel::test {
namespace {

using namespace std::chrono_literals;

// Recall delays cut to milliseconds, so that a skipped recall ends after a bounded number of short
// online checks instead of waiting at real speed.
ChannelTiming quick_recall_timing() {
  ChannelTiming timing;
  timing.recall = {.focus_settle = 12ms,
                   .mode_settle = 3ms,
                   .step_gap = 1ms,
                   .shutter_busy_limit = 80ms,
                   .iso_busy_limit = 150ms,
                   .busy_check = 1ms,
                   .online_checks = 40,
                   .online_check = 3ms};
  return timing;
}

// A fresh channel starts offline and nothing sets it online here. The recall still returns its
// name, but with sent false and no state published.
TEST(CameraSettingsRecall, AChannelThatStaysOfflineIsSkipped) {
  ChannelFixture channel({}, 1, quick_recall_timing());
  auto recall = recall_camera_settings_on_channel(channel.runtime(), "CAM 2", {.focusAuto = false});
  const CameraSettingsRecall outcome = channel.run(std::move(recall));
  EXPECT_EQ(outcome.name, "CAM 2");
  EXPECT_FALSE(outcome.sent);
  EXPECT_TRUE(channel.published().empty());  // nothing was sent or published
}

TEST(CameraSettingsRecall, AChannelThatComesOnlineInTimeIsSent) {
  // A longer interval between online checks gives the recall room to still be waiting when the
  // status flips 50ms later.
  ChannelTiming timing = quick_recall_timing();
  timing.recall.online_check = 20ms;
  ChannelFixture channel({}, 1, timing);
  // The recall is spawned rather than run, so it is already waiting when the task below flips the
  // status on the same strand.
  auto recall = boost::asio::co_spawn(
      channel.executor(), recall_camera_settings_on_channel(channel.runtime(), "Left", {.wbMode = 3}),
      boost::asio::use_future);
  channel.run([](std::shared_ptr<ChannelRuntime> runtime) -> boost::asio::awaitable<void> {
    co_await core::sleep_for(50ms);
    runtime->state.status = ChannelStatus::Online;
  }(channel.runtime()));
  // The 10s bound turns a recall that never finishes into a failure instead of a hung test.
  ASSERT_EQ(recall.wait_for(10s), std::future_status::ready);
  const CameraSettingsRecall outcome = recall.get();
  EXPECT_EQ(outcome.name, "Left");
  EXPECT_TRUE(outcome.sent);
}

// Each row gives red and blue values outside the kind's range, and the cached values show where
// they end up. For example, 200 and -180 become 150 and -150 for PanasonicAW; -5 and 300 become 0
// and 255 for GenericVisca; 0 and 40 become 2 and 34 for ObsbotTail2.
TEST(CameraSettingsRecall, ManualRedBlueIsCachedWithinTheKindsRange) {
  struct Case {
    desk::ProtocolKind kind;
    std::int32_t red, blue, cached_red, cached_blue;
  };
  const Case cases[] = {{desk::ProtocolKind::PanasonicAW, 200, -180, 150, -150},
                        {desk::ProtocolKind::ObsbotTail2, 0, 40, 2, 34},
                        {desk::ProtocolKind::GenericVisca, -5, 300, 0, 255}};
  for (const auto& c : cases) {
    desk::ChannelConfig config;
    config.protocolKind = c.kind;
    ChannelFixture channel(config, 1, quick_recall_timing());
    // The channel is set online first; otherwise the recall would be skipped and nothing cached.
    channel.run([](std::shared_ptr<ChannelRuntime> runtime) -> boost::asio::awaitable<void> {
      runtime->state.status = ChannelStatus::Online;
      co_return;
    }(channel.runtime()));
    auto recall = recall_camera_settings_on_channel(channel.runtime(), "x",
                                                    {.wbMode = 16, .rbRed = c.red, .rbBlue = c.blue});
    EXPECT_TRUE(channel.run(std::move(recall)).sent);
    // The kind is streamed as a number so a failing row can be told apart.
    EXPECT_EQ(channel.state().rbRed, c.cached_red) << static_cast<int>(c.kind);
    EXPECT_EQ(channel.state().rbBlue, c.cached_blue) << static_cast<int>(c.kind);
  }
}

// Three cases. A flag that is already down returns at once, even under a one-hour limit. A flag
// that stays up ends the wait when the 20ms limit passes, and the flag is left up. A waiter under
// a one-hour limit is still pending after 30ms and finishes once the flag is lowered.
TEST(WaitWhileBusy, ReturnsWhenTheFlagComesDownOrTheLimitPasses) {
  ChannelFixture channel;
  // A pointer to the member, so the fixture can read and write the same flag on the strand.
  const auto busy = &ChannelRuntime::converging_shutter;
  channel.run(wait_while_busy(channel.runtime(), busy, 1h, 1ms));  // down already: at once

  channel.write_field(busy, true);
  channel.run(wait_while_busy(channel.runtime(), busy, 20ms, 1ms));  // stays up: the limit ends it
  EXPECT_TRUE(channel.read_field(busy));

  auto waiting = boost::asio::co_spawn(channel.executor(), wait_while_busy(channel.runtime(), busy, 1h, 1ms),
                                       boost::asio::use_future);
  EXPECT_EQ(waiting.wait_for(30ms), std::future_status::timeout);
  channel.write_field(busy, false);
  EXPECT_EQ(waiting.wait_for(10s), std::future_status::ready);
}

}  // namespace
}  // namespace tavrin::channel::test

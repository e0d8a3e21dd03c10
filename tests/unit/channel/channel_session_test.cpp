/*
 * Tests the channel session functions against loopback port 9, where no camera answers. They cover
 * connecting, disconnecting, status publication, auto-connect over several channels and the
 * reconnect back-off. Results are read from the fixture's record of published states and from
 * whether the named session task is running. The runtime's shared_ptr use_count shows how many
 * tasks still hold the channel: with the fixture's own reference, a count of 1 means no task holds
 * it.
 */
#include "channel/runtime/channel_session.hpp"

#include "support/eventually.hpp"
#include "unit/channel/channel_fixture.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#include <gtest/gtest.h>

#include <future>
#include <random>

namespace tavrin::channel {
namespace {

using test::ChannelFixture;

// Builds a config for a camera at the given host, enabled or not. The port is fixed to one where
// nothing answers, so sessions never reach a camera.
desk::ChannelConfig camera(bool enabled, std::string host) {
  desk::ChannelConfig config;
  config.isEnabled = enabled;
  config.host = std::move(host);
  config.port = 9;  // nothing listens there on loopback
  return config;
}

// Reduces published states to their statuses so sequences compare as one vector.
std::vector<ChannelStatus> statuses(const std::vector<ChannelState>& states) {
  std::vector<ChannelStatus> out;
  for (const auto& state : states) out.push_back(state.status);
  return out;
}

// Whether a session task is still running.
bool session_running(ChannelFixture& channel) { return channel.runtime()->session_tasks->running(kSessionTaskName); }

// A disabled channel and a channel whose host is only whitespace both publish exactly one Offline
// state and start no session task.
TEST(ConnectChannelSession, AChannelWithoutASessionPublishesOneOfflineState) {
  for (const auto& config : {camera(false, "10.0.0.9"), camera(true, " \t\n")}) {
    ChannelFixture channel(config);
    channel.run(connect_channel_session(channel.runtime()));
    EXPECT_EQ(statuses(channel.published()), std::vector{ChannelStatus::Offline});
    EXPECT_FALSE(session_running(channel));
  }
}

// Connect leaves one session task running, and disconnect stops it.
TEST(ConnectChannelSession, StartsOneSessionThatADisconnectStops) {
  ChannelFixture channel(camera(true, "127.0.0.1"));
  channel.run(connect_channel_session(channel.runtime()));
  EXPECT_TRUE(session_running(channel));
  channel.run(disconnect_channel_session(channel.runtime()));
  EXPECT_FALSE(session_running(channel));
  // The session's own publication came before the disconnect's: the channel
  // ends offline.
  const auto published = statuses(channel.published());
  ASSERT_FALSE(published.empty());
  EXPECT_EQ(published.back(), ChannelStatus::Offline);
  EXPECT_EQ(channel.state().status, ChannelStatus::Offline);
  // Only the fixture still holds the runtime, so the session task has let go of its reference.
  EXPECT_EQ(channel.runtime().use_count(), 1) << "no task holds the channel any more";
}

// The first disconnect finds nothing running, and the second follows it; each still publishes
// Offline. Disconnecting clears the status detail and both busy flags, but keeps lastError from
// the earlier failure.
TEST(DisconnectChannelSession, PublishesOfflineEvenWhenStoppedAndKeepsTheLastError) {
  ChannelFixture channel(camera(true, "127.0.0.1"));
  channel.write_field(&ChannelRuntime::converging_shutter, true);
  channel.write_field(&ChannelRuntime::iso_stepping, true);
  channel.run(set_channel_status(channel.runtime(), ChannelStatus::Failed, "No reply"));
  channel.run(disconnect_channel_session(channel.runtime()));
  channel.run(disconnect_channel_session(channel.runtime()));
  EXPECT_EQ(statuses(channel.published()),
            (std::vector{ChannelStatus::Failed, ChannelStatus::Offline, ChannelStatus::Offline}));
  const ChannelState state = channel.state();
  EXPECT_EQ(state.statusDetail, "");
  EXPECT_EQ(state.lastError, "No reply");
  EXPECT_FALSE(channel.read_field(&ChannelRuntime::converging_shutter));
  EXPECT_FALSE(channel.read_field(&ChannelRuntime::iso_stepping));
}

// Five calls give four publications, because only the exact repeat of Failed "No reply" is
// dropped. A new detail updates lastError. An empty detail is still published, but lastError keeps
// "Cannot reach cam".
TEST(SetChannelStatus, PublishesOnlyChanges) {
  ChannelFixture channel;
  channel.run(set_channel_status(channel.runtime(), ChannelStatus::Failed, "No reply"));
  channel.run(set_channel_status(channel.runtime(), ChannelStatus::Failed, "No reply"));
  channel.run(set_channel_status(channel.runtime(), ChannelStatus::Failed, "Cannot reach cam"));
  channel.run(set_channel_status(channel.runtime(), ChannelStatus::Failed, ""));
  channel.run(set_channel_status(channel.runtime(), ChannelStatus::Online, ""));
  const auto published = channel.published();
  ASSERT_EQ(published.size(), 4u);
  EXPECT_EQ(published[0].statusDetail, "No reply");
  EXPECT_EQ(published[1].lastError, "Cannot reach cam");
  EXPECT_EQ(published[2].lastError, "Cannot reach cam") << "an empty failure detail is no error text";
  EXPECT_EQ(published[3].status, ChannelStatus::Online);
}

// A fixed seed makes the mix reproducible. About 60% of calls are connects. Twenty calls per round
// are spawned together on the strand, so they interleave, and all are awaited before the round is
// checked.
TEST(ConnectChannelSession, OverlappingConnectsAndDisconnectsLeaveAtMostOneSession) {
  ChannelFixture channel(camera(true, "127.0.0.1"));
  std::mt19937 random(16);
  std::bernoulli_distribution connect(0.6);
  for (int round = 0; round < 5; ++round) {
    std::vector<std::future<void>> calls;
    for (int i = 0; i < 20; ++i) {
      auto call = connect(random) ? connect_channel_session(channel.runtime())
                                  : disconnect_channel_session(channel.runtime());
      calls.push_back(boost::asio::co_spawn(channel.executor(), std::move(call), boost::asio::use_future));
    }
    for (auto& call : calls) call.get();
    // Each live session task holds one reference to the channel; a task that
    // a disconnect has just ended may let go of its own a moment later.
    const bool running = session_running(channel);
    long sessions = 0;
    // eventually retries, because a session task ended by a disconnect may drop its reference to
    // the channel just after the calls return.
    EXPECT_TRUE(tavrin::test::eventually([&] {
      sessions = channel.runtime().use_count() - 1;
      return sessions == (running ? 1 : 0);
    })) << sessions << " references beside the fixture's";
  }
  // A final disconnect must leave no task holding the channel and the channel Offline, whatever
  // the rounds left behind.
  channel.run(disconnect_channel_session(channel.runtime()));
  EXPECT_EQ(channel.runtime().use_count(), 1);
  EXPECT_EQ(statuses(channel.published()).back(), ChannelStatus::Offline);
  EXPECT_EQ(channel.state().status, ChannelStatus::Offline);
}

// Unlike connect_channel_session on a disabled channel, auto-connect publishes nothing at all for
// it. The enabled channel's first published state is Offline.
TEST(AutoConnectChannels, ConnectsOnlyTheChannelsThatWantASessionInSlotOrder) {
  ChannelFixture disabled(camera(false, "10.0.0.1"), 0);
  ChannelFixture enabled(camera(true, "127.0.0.1"), 1);
  enabled.run(auto_connect_channels({disabled.runtime(), enabled.runtime()}));
  EXPECT_TRUE(disabled.published().empty());
  EXPECT_FALSE(session_running(disabled));
  EXPECT_TRUE(session_running(enabled));
  EXPECT_EQ(statuses(enabled.published()).front(), ChannelStatus::Offline);
  // Stops the session so no task outlives the test.
  enabled.run(disconnect_channel_session(enabled.runtime()));
}

// From the default first delay of 5s, each step doubles, and 80s is capped to the 60s longest.
TEST(NextReconnectDelay, DoublesUpToTheLongest) {
  using std::chrono::seconds;
  const ChannelTiming timing;
  std::vector<std::chrono::steady_clock::duration> waits{timing.first_reconnect_delay};
  while (waits.size() < 7) waits.push_back(next_reconnect_delay(waits.back(), timing));
  EXPECT_EQ(waits, (std::vector<std::chrono::steady_clock::duration>{seconds(5), seconds(10), seconds(20),
                                                                       seconds(40), seconds(60), seconds(60),
                                                                       seconds(60)}));
  // A timing whose first two members are 1s and the largest duration. Doubling max()/2+1s would
  // overflow, so the result must saturate at max().
  const ChannelTiming longest_forever{seconds(1), std::chrono::steady_clock::duration::max()};
  EXPECT_EQ(next_reconnect_delay(std::chrono::steady_clock::duration::max() / 2 + seconds(1), longest_forever),
            std::chrono::steady_clock::duration::max());
}

}  // namespace
}  // namespace tavrin::channel

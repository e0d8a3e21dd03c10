#include "peers/vmix_mixer.hpp"
#include "tally_rig.hpp"
#include "support/tally_states.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <gtest/gtest.h>

namespace tavrin::tally {
namespace {

using test::has_states;
using test::TallyRig;
using test::VmixMixer;
using namespace test::tally_states;

// The states of every snapshot, in order, leaving out repeats of the one before.
std::vector<TallyStates> state_changes(const std::vector<TallySnapshot>& snapshots) {
  std::vector<TallyStates> out;
  for (const auto& snapshot : snapshots)
    if (out.empty() || out.back() != snapshot.states) out.push_back(snapshot.states);
  return out;
}

// Waits until connection `index` (from 0) has sent its subscription, so that
// the mixer's writes reach it.
bool subscribed(const VmixMixer& mixer, std::size_t index) {
  return mixer.wait_for([&] {
    const auto received = mixer.received();
    return received.size() > index && received[index] == "SUBSCRIBE TALLY\r\n";
  });
}

TEST(VmixTally, SubscribesOnceAndFollowsTheTallyLines) {
  VmixMixer mixer;
  TallyRig rig;
  rig.apply(desk::TallyKind::VMix, " 127.0.0.1 ", mixer.port());
  ASSERT_TRUE(rig.wait_for_status("vMix connected"));
  ASSERT_TRUE(subscribed(mixer, 0));

  const TallyStates first{{"1", Off}, {"2", Program}, {"3", Preview}, {"4", Program}};
  mixer.send("TALLY OK 0121\r\n");
  ASSERT_TRUE(rig.wait_for([&](const auto& all) { return has_states(all, first); }));
  const auto count = rig.emitted().size();

  // The same tally again and an unrelated line change nothing; a line in two
  // writes counts once it is whole.
  mixer.send("TALLY OK 0121\r\nACTS OK Input 1 1\r\nTALLY OK 2");
  mixer.send("2\r\n");
  const TallyStates split{{"1", Preview}, {"2", Preview}};
  ASSERT_TRUE(rig.wait_for([&](const auto& all) { return has_states(all, split); }));
  EXPECT_EQ(rig.emitted().size(), count + 1);
  EXPECT_EQ(rig.statuses(), (std::vector<std::string>{"Connecting…", "vMix connected", "vMix connected",
                                                     "vMix connected"}));
  EXPECT_EQ(mixer.received(), std::vector<std::string>{"SUBSCRIBE TALLY\r\n"});
}

TEST(VmixTally, AClosedConnectionKeepsTheStatesAndReconnects) {
  VmixMixer mixer;
  TallyRig rig;
  rig.apply(desk::TallyKind::VMix, "127.0.0.1", mixer.port());
  ASSERT_TRUE(subscribed(mixer, 0));
  const TallyStates states{{"1", Program}};
  mixer.send("TALLY OK 1\r\n");
  ASSERT_TRUE(rig.wait_for([&](const auto& all) { return has_states(all, states); }));

  mixer.close_connections();
  ASSERT_TRUE(subscribed(mixer, 1));
  ASSERT_TRUE(rig.wait_for_status("vMix connected"));
  const auto emitted = rig.emitted();
  const std::vector<std::string> expected{"Connecting…", "vMix connected", "vMix connected", "vMix reconnecting…",
                                          "vMix connected"};
  EXPECT_EQ(rig.statuses(), expected) << "a close by the mixer sets no failure text";
  EXPECT_EQ(state_changes(emitted), (std::vector<TallyStates>{{}, states})) << "the states stay while reconnecting";
}

TEST(VmixTally, PortZeroEndsTheSourceWithoutConnecting) {
  TallyRig rig;
  rig.apply(desk::TallyKind::VMix, "127.0.0.1", 0);
  ASSERT_TRUE(rig.wait_for_status("Bad port"));
  // The restart's "Connecting…" is dropped when this first report overtakes it.
  auto statuses = rig.statuses();
  if (statuses.front() == "Connecting…") statuses.erase(statuses.begin());
  EXPECT_EQ(statuses, std::vector<std::string>{"Bad port"});
}

TEST(VmixTally, ARefusedConnectionIsRetried) {
  std::uint16_t closed_port = 0;
  {
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    closed_port = acceptor.local_endpoint().port();
  }
  TallyRig rig;
  rig.apply(desk::TallyKind::VMix, "127.0.0.1", closed_port);
  ASSERT_TRUE(rig.wait_for([](const auto& all) { return all.size() >= 5; }));
  const auto statuses = rig.statuses();
  EXPECT_EQ(std::vector<std::string>(statuses.begin(), statuses.begin() + 5),
            (std::vector<std::string>{"Connecting…", "vMix: Connection refused", "vMix reconnecting…",
                                      "vMix: Connection refused", "vMix reconnecting…"}));
}

// A source that fails at once reports before the restart that started it has
// emitted its own snapshot; the page must still end up with the failure.
TEST(TallyHubRestarts, ARestartsSnapshotNeverFollowsItsSourcesFirstReport) {
  TallyRig rig(/*slow_restarts=*/true);
  for (int round = 0; round < 40; ++round) {
    rig.apply(desk::TallyKind::VMix, round % 2 ? "a" : "b", 0);
    ASSERT_TRUE(rig.wait_for([&](const auto& all) {
      return std::ranges::count(all, std::string("Bad port"), &TallySnapshot::status) == round + 1;
    }));
    EXPECT_EQ(rig.statuses().back(), "Bad port") << "round " << round;
  }
}

}  // namespace
}  // namespace tavrin::tally

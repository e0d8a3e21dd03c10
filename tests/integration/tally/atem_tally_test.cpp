/*
 * Drives the ATEM tally source against a local UDP switcher peer and checks the packets it sends
 * and the statuses and tally states it emits. The helpers pick hellos out of what the switcher
 * received, rebuild the exact acknowledgement datagram for a session and packet id, and collapse
 * repeated statuses. In the AtemTally fixture, connect() must run before a test reads session_,
 * because the session is taken from the first hello. The tests cover the handshake,
 * acknowledgement of resends, a silence timeout, a refused session and failure texts.
 */
#include "peers/atem_switcher.hpp"
#include "support/hex.hpp"
#include "tally/atem_packets.hpp"
#include "tally_rig.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <gtest/gtest.h>

namespace tavrin::tally {
namespace {

using test::AtemSwitcher;
using test::has_states;
using test::TallyRig;
using Bytes = AtemSwitcher::Bytes;
constexpr auto Off = TallyState::Off;
constexpr auto Preview = TallyState::Preview;
constexpr auto Program = TallyState::Program;

// A hello is told apart by bit 0x10 of its first byte, and an empty datagram is never a hello.
bool is_hello(const Bytes& datagram) { return datagram.size() >= 1 && (datagram[0] & 0x10); }
// Reads bytes 2 and 3 as a big-endian id, so bytes 0x12, 0x34 give 0x1234. The datagram must hold
// at least four bytes.
std::uint16_t session_of(const Bytes& datagram) { return static_cast<std::uint16_t>(datagram[2] << 8 | datagram[3]); }

std::vector<Bytes> hellos(const AtemSwitcher& switcher) {
  std::vector<Bytes> out;
  for (auto& datagram : switcher.received())
    if (is_hello(datagram)) out.push_back(datagram);
  return out;
}

// How many acknowledgements of its packet `id` the switcher received.
long acks(const AtemSwitcher& switcher, std::uint16_t session, std::uint16_t id) {
  // The acknowledgement is matched byte for byte: the session goes big-endian into bytes 2–3 and
  // the id into bytes 4–5, followed by six zero bytes. For example, session 0x9234 and id 5 give
  // 0x92, 0x34, 0x00, 0x05.
  const Bytes ack{0x80, 0x0C, static_cast<std::uint8_t>(session >> 8), static_cast<std::uint8_t>(session & 0xFF),
                  static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id & 0xFF), 0, 0, 0, 0, 0, 0};
  // Counts whole-datagram matches, so a packet acknowledged twice counts 2.
  return std::ranges::count(switcher.received(), ack);
}
bool acked(const AtemSwitcher& switcher, std::uint16_t session, std::uint16_t id) {
  return acks(switcher, session, id) > 0;
}

// The statuses with repeats of the one before left out.
std::vector<std::string> status_changes(const std::vector<std::string>& statuses) {
  std::vector<std::string> out;
  for (const auto& status : statuses)
    if (out.empty() || out.back() != status) out.push_back(status);
  return out;
}

class AtemTally : public testing::Test {
 protected:
  explicit AtemTally(tally::TallySourceTimings timings = test::kFastTallyTimings) : rig_(false, timings) {}

  // Starts the source and waits for the session to open.
  void connect() {
    rig_.apply(desk::TallyKind::Atem, "127.0.0.1", switcher_.port());
    ASSERT_TRUE(rig_.wait_for_status("ATEM connected"));
    // The acknowledgement session is the first hello's id with the top bit set, so 0x1234 becomes
    // 0x9234. front() needs at least one hello to have been received.
    session_ = session_of(hellos(switcher_).front()) | 0x8000;
  }

  AtemSwitcher switcher_;
  TallyRig rig_;
  std::uint16_t session_ = 0;
};

TEST_F(AtemTally, OpensWithAHelloAndFollowsTheStateDump) {
  switcher_.set_state_dump({AtemSwitcher::program_input(0, 1), AtemSwitcher::preview_input(0, 2)});
  connect();
  const Bytes hello = switcher_.received().front();
  ASSERT_EQ(hello.size(), 20u);
  const std::uint16_t id = session_of(hello);
  // The id must lie in 0x1000–0x7FFF, which keeps it clear of the top bit that connect() adds.
  EXPECT_GE(id, 0x1000);
  EXPECT_LE(id, 0x7FFF);
  const auto expected = build_atem_hello_packet(id);
  EXPECT_EQ(hello, Bytes(expected.begin(), expected.end()));

  const TallyStates buses{{"1", Program}, {"2", Preview}};
  ASSERT_TRUE(rig_.wait_for([&](const auto& all) { return has_states(all, buses); }));
  // Packets 1 and 2 from the state dump must each be acknowledged under the session from
  // connect().
  ASSERT_TRUE(switcher_.wait_for([&] { return acked(switcher_, session_, 1) && acked(switcher_, session_, 2); }));
  EXPECT_EQ(rig_.statuses().front(), "Connecting…");
  EXPECT_EQ(rig_.statuses()[1], "ATEM handshaking…");
}

TEST_F(AtemTally, AcknowledgesEveryPacketAndPublishesOnlyChanges) {
  connect();
  switcher_.send_packet(5, {});
  ASSERT_TRUE(switcher_.wait_for([&] { return acked(switcher_, session_, 5); }));

  switcher_.send_packet(6, {AtemSwitcher::input_tally({0x01, 0x02, 0x00})});
  // Per these tables, each input-tally byte maps by position to inputs 1, 2, 3: 0x01 gives
  // Program, 0x02 gives Preview and 0x00 gives Off.
  const TallyStates table{{"1", Program}, {"2", Preview}, {"3", Off}};
  ASSERT_TRUE(rig_.wait_for([&](const auto& all) { return has_states(all, table); }));
  const auto count = rig_.emitted().size();

  // A resend, a keep-alive and bus changes after the table: acknowledged, and
  // the tally follows the table alone.
  switcher_.send_packet(6, {AtemSwitcher::input_tally({0x01, 0x02, 0x00})});
  switcher_.send_packet(7, {});
  switcher_.send_packet(8, {AtemSwitcher::program_input(0, 3)});
  switcher_.send_packet(9, {AtemSwitcher::input_tally({0x00, 0x02, 0x01})});
  const TallyStates next{{"1", Off}, {"2", Preview}, {"3", Program}};
  ASSERT_TRUE(rig_.wait_for([&](const auto& all) { return has_states(all, next); }));
  ASSERT_TRUE(switcher_.wait_for([&] { return acked(switcher_, session_, 9); }));
  // Exactly one more emission: the resend, the keep-alive and the bus change add none.
  EXPECT_EQ(rig_.emitted().size(), count + 1);
  for (std::uint16_t id : {7, 8, 9}) EXPECT_EQ(acks(switcher_, session_, id), 1) << id;
  EXPECT_EQ(acks(switcher_, session_, 6), 2) << "a resend is acknowledged again";
}

// A switcher that stops sending ends the session after a short silence.
class AtemTallySilence : public AtemTally {
 protected:
  AtemTallySilence() : AtemTally(quick_silence()) {}
  static tally::TallySourceTimings quick_silence() {
    auto timings = test::kFastTallyTimings;
    timings.atem.silence_limit = std::chrono::milliseconds(600);
    return timings;
  }
};

TEST_F(AtemTallySilence, EndsTheSessionAndANewOneFollows) {
  switcher_.set_state_dump({AtemSwitcher::program_input(0, 4)});
  connect();
  const TallyStates states{{"4", Program}};
  ASSERT_TRUE(rig_.wait_for([&](const auto& all) { return has_states(all, states); }));

  ASSERT_TRUE(switcher_.wait_for([&] { return hellos(switcher_).size() >= 2; }))
      << testing::PrintToString(rig_.statuses());
  ASSERT_TRUE(rig_.wait_for([](const auto& all) {
    return std::ranges::count(all, std::string("ATEM connected"), &TallySnapshot::status) >= 3;
  }));
  const auto statuses = status_changes(rig_.statuses());
  ASSERT_GE(statuses.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(statuses.begin(), statuses.begin() + 7),
            (std::vector<std::string>{"Connecting…", "ATEM handshaking…", "ATEM connected", "ATEM: no response",
                                      "ATEM reconnecting…", "ATEM handshaking…", "ATEM connected"}));
  const auto emitted = rig_.emitted();
  // From the first snapshot with input 4 on program onward, every snapshot must keep those states,
  // through the no-response and reconnect statuses.
  const auto first = std::ranges::find_if(emitted, [&](const auto& s) { return s.states == states; });
  EXPECT_TRUE(std::all_of(first, emitted.end(), [&](const auto& s) { return s.states == states; }))
      << "the states stay while reconnecting";
  const auto both = hellos(switcher_);
  EXPECT_NE(session_of(both[0]), session_of(both[1]));
}

TEST_F(AtemTally, ARefusedSessionIsRetried) {
  // The switcher is set to refuse hellos. Waiting for a second hello shows that the client
  // retried.
  switcher_.answer_hellos(AtemSwitcher::HelloAnswer::Refuse);
  rig_.apply(desk::TallyKind::Atem, "127.0.0.1", switcher_.port());
  ASSERT_TRUE(switcher_.wait_for([&] { return hellos(switcher_).size() == 2; }));
  const auto statuses = rig_.statuses();
  ASSERT_GE(statuses.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(statuses.begin(), statuses.begin() + 5),
            (std::vector<std::string>{"Connecting…", "ATEM handshaking…", "ATEM: connection rejected",
                                      "ATEM reconnecting…", "ATEM handshaking…"}));
  // With no session open, the client sends only hellos and never an acknowledgement.
  for (const auto& datagram : switcher_.received()) EXPECT_TRUE(is_hello(datagram)) << "nothing is acknowledged";
}

TEST(AtemTallyFailures, StatusTexts) {
  std::uint16_t closed_port = 0;
  {
    boost::asio::io_context io;
    boost::asio::ip::udp::socket socket(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    closed_port = socket.local_endpoint().port();
  }
  struct Case {
    std::string host;
    std::uint16_t port;
    std::vector<std::string> statuses;  // the first ones after "Connecting…"
  };
  // Port 0 fails before any handshake. The IPv6 host yields no IPv4 address and is retried. The
  // closed port fails during the handshake with the socket's error text.
  const Case cases[] = {
      {"127.0.0.1", 0, {"Bad ATEM port"}},
      {"::1", 9910, {"ATEM: no IPv4 address", "ATEM reconnecting…", "ATEM: no IPv4 address"}},
      {"127.0.0.1", closed_port, {"ATEM handshaking…", "ATEM: Connection refused"}},
  };
  // The restart's "Connecting…" is dropped when the source's first report
  // overtakes it on the way out.
  const auto reports = [](const std::vector<TallySnapshot>& all) {
    std::vector<std::string> out;
    for (const auto& snapshot : all) out.push_back(snapshot.status);
    if (!out.empty() && out.front() == "Connecting…") out.erase(out.begin());
    return out;
  };
  for (const auto& c : cases) {
    TallyRig rig;
    rig.apply(desk::TallyKind::Atem, c.host, c.port);
    ASSERT_TRUE(rig.wait_for([&](const auto& all) { return reports(all).size() >= c.statuses.size(); })) << c.host;
    const auto statuses = reports(rig.emitted());
    EXPECT_EQ(std::vector<std::string>(statuses.begin(), statuses.begin() + c.statuses.size()), c.statuses);
  }
}

}  // namespace
}  // namespace tavrin::tally

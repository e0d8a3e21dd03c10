/*
 * Tests how probe hits become discovery results. match_rank orders protocol matches by preference.
 * merge_hits drops hosts that its predicate rejects, groups hits by host, removes repeated
 * matches, and sorts hosts numerically and matches by rank. write_discovery_result emits the
 * compact JSON reply. The hits come from the make_ builders, so the expected ports and details are
 * the ones those builders assign.
 */
#include "discover/discovery_result.hpp"
#include "discover/ipv4_text.hpp"

#include <gtest/gtest.h>

namespace tavrin::discover {
namespace {

using desk::ProtocolKind;
using desk::ViscaTransport;

// value() throws on bad text, so every literal here must be in standard form.
std::uint32_t ip(const char* text) { return parse_ipv4(text).value(); }

// merge_hits drops a host when the predicate returns true, so this keeps every host.
bool keep_all(std::uint32_t) { return false; }

TEST(MatchRank, PreferenceOrder) {
  struct Case {
    ProtocolKind kind;
    ViscaTransport transport;
    int rank;
  } cases[] = {
      {ProtocolKind::ObsbotTail2, ViscaTransport::EncapsulatedUDP, 0},
      {ProtocolKind::PanasonicHcRop, ViscaTransport::EncapsulatedUDP, 1},
      {ProtocolKind::PanasonicAW, ViscaTransport::EncapsulatedUDP, 2},
      {ProtocolKind::GenericVisca, ViscaTransport::EncapsulatedUDP, 3},
      {ProtocolKind::GenericVisca, ViscaTransport::RawTCP, 4},
      {ProtocolKind::GenericVisca, ViscaTransport::RawUDP, 4},
      {ProtocolKind::Onvif, ViscaTransport::EncapsulatedUDP, 5},
      {ProtocolKind::KatoVision, ViscaTransport::EncapsulatedUDP, 6},
      {ProtocolKind::ObsbotTailAir, ViscaTransport::EncapsulatedUDP, 6},
  };
  // Lower ranks are preferred; the transport matters only for the generic kind, and two kinds
  // share the last rank.
  for (const auto& c : cases) EXPECT_EQ(match_rank({c.kind, 0, c.transport, ""}), c.rank) << c.rank;
}

TEST(MergeHits, OneEntryPerHostBestFirst) {
  // Two hosts, each reached by several probes, with one hit repeated exactly.
  const std::vector<ProbeHit> hits = {
      make_onvif_hit(ip("10.0.0.9"), 80, "Onvif Name"),
      make_visca_tcp_hit(ip("10.0.0.2"), "Sony-compatible VISCA"),
      make_visca_udp_match(ip("10.0.0.9"), "VISCA"),
      make_obsbot_hit(ip("10.0.0.2"), "Stage Left"),
      make_onvif_hit(ip("10.0.0.9"), 80, "Onvif Name"),  // the same device on a second interface
      make_onvif_hit(ip("10.0.0.9"), 8080, "Other"),     // a different port is another match
  };
  const auto found = merge_hits(hits, keep_all);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].host, "10.0.0.2");
  EXPECT_EQ(found[0].name, "Stage Left");
  // The name comes from the first hit with a non-empty name, and the best-ranked match leads,
  // followed by the TCP match.
  ASSERT_EQ(found[0].matches.size(), 2u);
  EXPECT_EQ(found[0].matches[0].kind, ProtocolKind::ObsbotTail2);
  EXPECT_EQ(found[0].matches[1].visca_transport, ViscaTransport::RawTCP);

  EXPECT_EQ(found[1].host, "10.0.0.9");
  EXPECT_EQ(found[1].name, "Onvif Name");  // a later name never replaces an earlier one
  // The repeated port-80 hit collapses into one match, while port 8080 counts as a separate match.
  ASSERT_EQ(found[1].matches.size(), 3u);
  EXPECT_EQ(found[1].matches[0].kind, ProtocolKind::GenericVisca);
  EXPECT_EQ(found[1].matches[1].port, 80);  // equal ranks keep their merge order
  EXPECT_EQ(found[1].matches[2].port, 8080);
}

TEST(MergeHits, AnEmptyNameGivesWayToALaterOne) {
  const auto found = merge_hits({make_aw_hit(ip("10.0.0.3")), make_onvif_hit(ip("10.0.0.3"), 80, ""),
                                 make_onvif_hit(ip("10.0.0.3"), 81, "Late")},
                                keep_all);
  ASSERT_EQ(found.size(), 1u);
  // The first hit has no name and the second an empty one, so the first non-empty name wins.
  EXPECT_EQ(found[0].name, "Late");
}

TEST(MergeHits, DroppedHostsLeaveNoTrace) {
  const auto found = merge_hits({make_aw_hit(ip("10.0.0.3")), make_onvif_hit(ip("10.0.0.4"), 80, "Me")},
                                [](std::uint32_t host) { return host == ip("10.0.0.4"); });
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].host, "10.0.0.3");
}

TEST(MergeHits, HostsInAscendingNumericOrder) {
  const auto found = merge_hits({make_aw_hit(ip("10.0.0.100")), make_aw_hit(ip("10.0.0.20")),
                                 make_aw_hit(ip("9.255.255.255"))},
                                keep_all);
  ASSERT_EQ(found.size(), 3u);
  // Hosts are ordered by their 32-bit value, not their text; text order would put .100 before .20.
  EXPECT_EQ(found[0].host, "9.255.255.255");
  EXPECT_EQ(found[1].host, "10.0.0.20");
  EXPECT_EQ(found[2].host, "10.0.0.100");
}

TEST(DiscoveryReply, CompactJsonInKeyOrder) {
  // An empty result still writes all three keys, in this order.
  EXPECT_EQ(write_discovery_result({}), R"({"found":[],"scanned":0,"networks":[]})");

  DiscoveryResult result;
  result.found = merge_hits({make_obsbot_hit(ip("10.77.0.2"), "Stage \"Left\"\n"),
                             make_visca_tcp_hit(ip("10.77.0.2"), "Sony-compatible VISCA")},
                            keep_all);
  result.scanned = 253;
  result.networks = {"10.77.0.0/24", "192.168.1.0/24"};
  // The name keeps its quotes and trailing newline, both escaped, and the TCP detail extends the
  // label given to the builder.
  EXPECT_EQ(write_discovery_result(result),
            R"({"found":[{"host":"10.77.0.2","name":"Stage \"Left\"\n","matches":[)"
            R"({"kind":"obsbotTail2","port":52381,"viscaTransport":"encapsulatedUDP","detail":"OBSBOT Tail 2"},)"
            R"({"kind":"genericVisca","port":5678,"viscaTransport":"rawTCP","detail":"Sony-compatible VISCA over TCP"}]}],)"
            R"("scanned":253,"networks":["10.77.0.0/24","192.168.1.0/24"]})");
}

}  // namespace
}  // namespace tavrin::discover

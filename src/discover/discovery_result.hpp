// The reply of a scan: one entry per host that answered, with the protocols
// it speaks best first.
#pragma once
#include "desk/desk.hpp"
#include "discover/probe_hit.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tavrin::discover {

struct ProtocolMatch {
  desk::ProtocolKind kind = desk::ProtocolKind::GenericVisca;
  std::uint16_t port = 0;
  desk::ViscaTransport visca_transport = desk::ViscaTransport::EncapsulatedUDP;
  std::string detail;
  bool operator==(const ProtocolMatch&) const = default;
};

struct DiscoveredCamera {
  std::string host;  // dotted decimal
  std::string name;  // the first non-empty name a hit carried, else ""
  std::vector<ProtocolMatch> matches;
  bool operator==(const DiscoveredCamera&) const = default;
};

struct DiscoveryResult {
  std::vector<DiscoveredCamera> found;  // ascending by address
  std::size_t scanned = 0;
  std::vector<std::string> networks;
  bool operator==(const DiscoveryResult&) const = default;
};

// 0 obsbotTail2, 1 panasonicHcRop, 2 panasonicAW, 3 genericVisca over IP,
// 4 genericVisca raw, 5 onvif, 6 any other kind.
int match_rank(const ProtocolMatch& match);

// Stable: equal ranks keep their order.
void sort_matches_by_preference(std::vector<ProtocolMatch>& matches);

// Merges hits, in the order given, into one entry per host (ascending by
// address), leaving out hits about hosts `dropped` names; repeated matches
// appear once, and the matches of each entry are sorted by preference.
std::vector<DiscoveredCamera> merge_hits(const std::vector<ProbeHit>& hits,
                                         const std::function<bool(std::uint32_t)>& dropped);

// Compact JSON: {"found":[{"host","name","matches":[{"kind","port",
// "viscaTransport","detail"}]}],"scanned","networks"}.
std::string write_discovery_result(const DiscoveryResult& result);

}  // namespace tavrin::discover

/*
 * Turns the per-host probe hits into the scan's reply and writes that reply as JSON. merge_hits
 * groups hits by numeric address, keeps the first non-empty name and drops repeated matches. It
 * then orders each host's matches through sort_matches_by_preference, which ranks them with
 * match_rank. write_discovery_result writes a DiscoveryResult with its keys in a fixed order.
 */
#include "discover/discovery_result.hpp"

#include "core/json_writer.hpp"
#include "desk/enum_names.hpp"
#include "discover/ipv4_text.hpp"

#include <algorithm>
#include <map>

namespace tavrin::discover {

using desk::ProtocolKind;

int match_rank(const ProtocolMatch& match) {
  switch (match.kind) {
    case ProtocolKind::ObsbotTail2: return 0;
    case ProtocolKind::PanasonicHcRop: return 1;
    case ProtocolKind::PanasonicAW: return 2;
    case ProtocolKind::GenericVisca:
      // The transport splits generic VISCA: a hit over VISCA over IP ranks 3, ahead of a raw TCP
      // hit at 4.
      return match.visca_transport == desk::ViscaTransport::EncapsulatedUDP ? 3 : 4;
    case ProtocolKind::Onvif: return 5;
    default: return 6;
  }
}

void sort_matches_by_preference(std::vector<ProtocolMatch>& matches) {
  // The stable sort by rank keeps matches of equal rank in the order merge_hits met them. For
  // example, an hcrop match (rank 1) moves ahead of an ONVIF match (rank 5) whatever their input
  // order.
  std::ranges::stable_sort(matches, {}, match_rank);
}

std::vector<DiscoveredCamera> merge_hits(const std::vector<ProbeHit>& hits,
                                         const std::function<bool(std::uint32_t)>& dropped) {
  std::map<std::uint32_t, DiscoveredCamera> cameras;
  for (const ProbeHit& hit : hits) {
    if (dropped(hit.host)) continue;
    auto [entry, added] = cameras.try_emplace(hit.host);
    DiscoveredCamera& camera = entry->second;
    if (added) camera.host = format_ipv4(hit.host);
    if (camera.name.empty() && !hit.name.empty()) camera.name = hit.name;
    ProtocolMatch match{hit.kind, hit.port, hit.visca_transport, hit.detail};
    // Equality compares kind, port, transport and detail together, so two matches that differ only
    // in detail are both kept.
    if (std::ranges::find(camera.matches, match) == camera.matches.end()) camera.matches.push_back(std::move(match));
  }
  std::vector<DiscoveredCamera> found;
  found.reserve(cameras.size());
  for (auto& [address, camera] : cameras) {
    sort_matches_by_preference(camera.matches);
    found.push_back(std::move(camera));
  }
  return found;
}

std::string write_discovery_result(const DiscoveryResult& result) {
  // ordered_json keeps keys in insertion order, so each object is written in the order the keys
  // are set below.
  nlohmann::ordered_json found = nlohmann::ordered_json::array();
  for (const auto& camera : result.found) {
    nlohmann::ordered_json matches = nlohmann::ordered_json::array();
    for (const auto& match : camera.matches) {
      nlohmann::ordered_json entry;
      entry["kind"] = std::string(desk::name_of(match.kind));
      entry["port"] = match.port;
      // The transport name is written for every match, including kinds that are not VISCA.
      entry["viscaTransport"] = std::string(desk::name_of(match.visca_transport));
      entry["detail"] = match.detail;
      matches.push_back(std::move(entry));
    }
    nlohmann::ordered_json entry;
    entry["host"] = camera.host;
    entry["name"] = camera.name;
    entry["matches"] = std::move(matches);
    found.push_back(std::move(entry));
  }
  nlohmann::ordered_json reply;
  reply["found"] = std::move(found);
  reply["scanned"] = result.scanned;
  reply["networks"] = result.networks;
  return core::write_json_compact(reply);
}

}  // namespace tavrin::discover

/*
 * Builds the ProbeHit for each probe kind through one helper, which fixes its protocol kind, the
 * reported port, the transport and a detail text for people.
 */
#include "discover/probe_hit.hpp"

#include "discover/peer_name.hpp"
#include "discover/probe_answers.hpp"

namespace tavrin::discover {
namespace {

using desk::ProtocolKind;
using desk::ViscaTransport;

// The transport defaults to EncapsulatedUDP, so AW, hcrop and ONVIF hits carry it too, and
// write_discovery_result prints it for them.
ProbeHit hit(std::uint32_t host, ProtocolKind kind, std::uint16_t port, std::string detail,
             ViscaTransport transport = ViscaTransport::EncapsulatedUDP, std::string_view name = {}) {
  // The aggregate follows ProbeHit's field order: name, detail, port, transport, kind, host. Every
  // name passes through bounded_peer_name, so an empty name stays empty and a long one is cut.
  return ProbeHit{bounded_peer_name(name), std::move(detail), port, transport, kind, host};
}

}  // namespace

std::string visca_vendor_label(std::uint16_t vendor_id) {
  return vendor_id == 0x0001 ? "Sony-compatible VISCA" : "VISCA";
}

ProbeHit make_obsbot_hit(std::uint32_t host, std::string_view name) {
  // A channel drives these cameras over VISCA over IP.
  return hit(host, ProtocolKind::ObsbotTail2, kViscaUdpProbePort, "OBSBOT Tail 2", ViscaTransport::EncapsulatedUDP,
             name);
}

ProbeHit make_aw_hit(std::uint32_t host) {
  return hit(host, ProtocolKind::PanasonicAW, kHttpProbePort, "Panasonic AW");
}

ProbeHit make_visca_udp_match(std::uint32_t host, std::string_view label) {
  return hit(host, ProtocolKind::GenericVisca, kViscaUdpProbePort, std::string(label));
}

ProbeHit make_visca_tcp_hit(std::uint32_t host, std::string_view label) {
  // The label gains " over TCP", giving for example "Sony-compatible VISCA over TCP". The RawTCP
  // transport makes match_rank place this match after the UDP match.
  return hit(host, ProtocolKind::GenericVisca, kViscaTcpProbePort, std::string(label) + " over TCP",
             ViscaTransport::RawTCP);
}

ProbeHit make_hcrop_hit(std::uint32_t host) {
  return hit(host, ProtocolKind::PanasonicHcRop, kHcropProbePort, "Panasonic camcorder (HC ROP)");
}

ProbeHit make_onvif_hit(std::uint32_t host, std::uint16_t port, std::string_view name) {
  return hit(host, ProtocolKind::Onvif, port, "ONVIF", ViscaTransport::EncapsulatedUDP, name);
}

}  // namespace tavrin::discover

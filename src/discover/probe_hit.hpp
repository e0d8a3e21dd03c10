// One probe's finding: a protocol that a host answered, and how a channel
// should reach it there.
#pragma once
#include "desk/desk.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace tavrin::discover {

struct ProbeHit {
  std::string name;    // the device's own name when the protocol tells it, else ""
  std::string detail;  // for people: "Panasonic AW", "ONVIF", a VISCA label ...
  std::uint16_t port = 0;
  desk::ViscaTransport visca_transport = desk::ViscaTransport::EncapsulatedUDP;
  desk::ProtocolKind kind = desk::ProtocolKind::GenericVisca;
  std::uint32_t host = 0;  // IPv4, first octet most significant

  bool operator==(const ProbeHit&) const = default;
};

// "Sony-compatible VISCA" for vendor id 0x0001, "VISCA" for any other.
std::string visca_vendor_label(std::uint16_t vendor_id);

// The hits of the per-host probes. `name` is bounded (see peer_name.hpp).
ProbeHit make_obsbot_hit(std::uint32_t host, std::string_view name);
ProbeHit make_aw_hit(std::uint32_t host);
ProbeHit make_visca_udp_match(std::uint32_t host, std::string_view label);
ProbeHit make_visca_tcp_hit(std::uint32_t host, std::string_view label);
ProbeHit make_hcrop_hit(std::uint32_t host);
// An ONVIF device found by WS-Discovery, at the port of its service address.
ProbeHit make_onvif_hit(std::uint32_t host, std::uint16_t port, std::string_view name);

}  // namespace tavrin::discover

// What the per-host probes send and how they read what comes back. Pure
// functions over bytes and text; the probes themselves only move them.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::discover {

inline constexpr std::uint16_t kHttpProbePort = 80;
inline constexpr std::uint16_t kViscaUdpProbePort = 52381;
inline constexpr std::uint16_t kViscaTcpProbePort = 5678;
inline constexpr std::uint16_t kHcropProbePort = 49152;

// The OBSBOT information request and the AW power query "#O".
inline constexpr std::string_view kObsbotInfoPath = "/camera/sdk/setting_info";
inline constexpr std::string_view kAwPowerQueryPath = "/cgi-bin/aw_ptz?cmd=%23O&res=1";

// The VISCA version inquiry 81 09 00 02 FF, as raw VISCA over TCP sends it.
std::span<const std::uint8_t> visca_version_inquiry();
// The same inquiry over IP: payload type inquiry (01 10), sequence number 1.
std::vector<std::uint8_t> visca_udp_probe_request();
// The camcorder log-in with the user name "tavrin-search".
std::string hcrop_probe_request();

// The information answer's "dev_name" when the body is a JSON object whose
// "dev_name" is a string: that string trimmed of white space ("" counts).
std::optional<std::string> obsbot_device_name(std::string_view body);

// True for a power answer "p" and one digit, after white space and then
// double quotes are trimmed from both ends, letter case ignored.
bool is_aw_power_answer(std::string_view body);

// The vendor id of a VISCA-over-IP datagram that carries the completion of
// the version inquiry: any of the six payload types, the payload cut at the
// header's length, at least 9 payload bytes, 9x 50 ...
std::optional<std::uint16_t> visca_udp_probe_vendor(std::span<const std::uint8_t> datagram);

// The vendor id of a raw reply that starts with that completion (9 bytes at
// least).
std::optional<std::uint16_t> visca_tcp_probe_vendor(std::span<const std::uint8_t> reply);

// Looks for the hcrop challenge tag "<Nonce>" in a reply that arrives
// in pieces, holding only the few bytes a tag split across pieces needs.
class NonceWatch {
 public:
  // Takes the next piece (decoded as UTF-8, ill-formed sequences replaced);
  // true once the text so far holds the tag.
  bool take(std::string_view bytes);

 private:
  std::string tail_;
};

}  // namespace tavrin::discover

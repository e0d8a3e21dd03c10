// The WS-Discovery (2005/04) Probe for ONVIF video devices, as one ASCII text
// without line breaks.
#pragma once
#include <chrono>
#include <string>
#include <string_view>

namespace tavrin::discover {

inline constexpr std::string_view kWsDiscoveryGroup = "239.255.255.250";
inline constexpr unsigned short kWsDiscoveryPort = 3702;

// A message id in the shape of a version-4 UUID, made from the time since
// 1970 in nanoseconds (0 for a time before 1970).
std::string make_probe_message_id(std::chrono::system_clock::time_point now);
std::string make_probe_message_id(unsigned __int128 nanoseconds);

// The Probe for dn:NetworkVideoTransmitter with "uuid:" + `message_id`.
std::string build_probe_message(std::string_view message_id);

}  // namespace tavrin::discover

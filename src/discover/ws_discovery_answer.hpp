// Reading WS-Discovery ProbeMatch answers from ONVIF devices.
#pragma once
#include "discover/probe_hit.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin::discover {

// The value of the first standard ONVIF scope of `key` ("name", "hardware")
// in a white-space separated scope list, percent-decoded, as UTF-8 (ill-formed
// sequences replaced). An empty value is returned as it is; nothing when no
// scope of that key is there.
std::optional<std::string> onvif_scope_value(std::string_view scopes, std::string_view key);

// The port of the first address in a white-space separated XAddrs list that
// begins with "http://"; nothing when none does. The port is the text after
// the last ":" of its host and port (what is left once every leading
// "http://" is removed, up to the first "/"), read as a decimal number with an
// optional leading "+"; 80 when there is no ":", or that text is empty, not a
// number or above 65535.
std::optional<std::uint16_t> xaddrs_http_port(std::string_view xaddrs);

// One datagram from `sender` as an ONVIF hit: it must be XML, describe a video
// transmitter or device (or not say) and offer an http:// service address. The
// name comes from the name scope, else the hardware scope. Only the first
// ProbeMatch counts.
std::optional<ProbeHit> read_probe_match(std::string_view datagram, std::uint32_t sender);

}  // namespace tavrin::discover

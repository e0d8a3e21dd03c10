// The scan's own HTTP requests: short time-outs, no redirects, small bodies.
#pragma once
#include "discover/scan_timing.hpp"

#include <boost/asio/awaitable.hpp>

#include <optional>
#include <string>

namespace tavrin::discover {

// A plain GET with no extra headers, its name lookup and connect within
// `timing.connect`, the whole request within `timing.http_request`, a body of
// at most 64 KiB. A 2xx answer gives its body as UTF-8 text (ill-formed
// sequences replaced); any other status, a redirect, a connection or time-out
// failure or a failed body read gives nothing.
boost::asio::awaitable<std::optional<std::string>> discovery_http_get(std::string url, ScanTiming timing);

}  // namespace tavrin::discover

// The scan's own HTTP client: short time-outs, no redirects, small bodies.
#pragma once
#include "net/http_client.hpp"

#include <boost/asio/awaitable.hpp>

#include <optional>
#include <string>

namespace tavrin::discover {

// Built on first use and kept for the life of the process: connect 350 ms,
// a whole request 1.5 s, bodies of at most 64 KiB.
const net::HttpClient& discovery_http_client();

// A plain GET with no extra headers. A 2xx answer gives its body as UTF-8
// text (ill-formed sequences replaced); any other status, a redirect, a
// connection or time-out failure or a failed body read gives nothing.
boost::asio::awaitable<std::optional<std::string>> discovery_http_get(std::string url);

}  // namespace tavrin::discover

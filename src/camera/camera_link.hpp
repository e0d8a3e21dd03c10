// Measuring how fast a Tail 2 delivers data, and over which medium.
#pragma once
#include "camera/link_rules.hpp"
#include "camera/readings.hpp"
#include "core/result.hpp"
#include "net/http_client.hpp"

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <string>

namespace tavrin::camera {

// Each of the link test's requests, body included.
inline constexpr net::Duration kLinkRequestTimeout = std::chrono::seconds(6);

// Tells the medium from the device information (a failure there leaves it
// unknown), finds the script file named in the first kLinkPageLimit bytes of
// the web page, downloads it three times through the body stream and gives
// the best rate. Fails with the page's error or, when no download measured,
// the last download's error ("No measurement." without one). Changes nothing.
boost::asio::awaitable<core::Result<CameraLinkReading>> measure_camera_link(
    const net::HttpClient& client, std::string host, LinkNow now = [] { return LinkClock::now(); });

}  // namespace tavrin::camera

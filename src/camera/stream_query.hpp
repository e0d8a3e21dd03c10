// Reading a Tail 2's stream output and card-recording settings.
#pragma once
#include "camera/readings.hpp"
#include "core/result.hpp"
#include "net/http_client.hpp"

#include <boost/asio/awaitable.hpp>

#include <string>

namespace tavrin::camera {

// Asks the stream output's "control" and "resolution" at the same time (the
// first failure ends the query with its text, the other request dropped),
// then the recording's resolution, bitrate, range and encoder one after
// another, each of which falls back to its default when it fails. Fails with
// "The camera's output reply was not understood." or "The camera's
// resolution reply was not understood." for a reply without its string.
boost::asio::awaitable<core::Result<CameraStreamState>> query_camera_stream(const net::HttpClient& client,
                                                                            std::string host);

}  // namespace tavrin::camera

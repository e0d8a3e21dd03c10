// Switching an OBSBOT Tail 2's card recording on and off through the camera's
// HTTP interface.
#pragma once
#include "core/result.hpp"
#include "net/http_client.hpp"

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <string>

namespace tavrin::camera {

// How long the recording request may take, answer included.
inline constexpr net::Duration kCameraRecordingTimeout = std::chrono::seconds(4);

// PUTs {"recording": "on"} or "off" to http://<host>/camera/sdk/record/control.
// `host` is the channel's host, trimmed; it may name a port. Fails with "The
// camera did not answer (<error>)." (the error "invalid camera address", with
// nothing sent, for a host that is not a plain host[:port]) or, for an answer
// outside 2xx, "The camera would not start|stop recording (<the answer's
// detail, or no reason given>).".
boost::asio::awaitable<core::Result<void>> set_camera_recording(const net::HttpClient& client, std::string host,
                                                                bool on,
                                                                net::Duration timeout = kCameraRecordingTimeout);

}  // namespace tavrin::camera

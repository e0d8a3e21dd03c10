// The requests and waits of one stream change on one Tail 2, given the
// reading taken just before it.
#pragma once
#include "camera/readings.hpp"
#include "camera/stream_change.hpp"
#include "core/result.hpp"
#include "net/http_client.hpp"

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <string>

namespace tavrin::camera {

struct StreamChangeTiming {
  // A streaming camera's output is off this long before a size, rate or
  // codec request ...
  std::chrono::steady_clock::duration output_off = std::chrono::milliseconds(1200);
  // ... and this long after it, before the output is switched back on.
  std::chrono::steady_clock::duration output_back = std::chrono::milliseconds(600);
  // After a new recording size, the wait before its highest bitrate is set.
  std::chrono::steady_clock::duration record_size_settle = std::chrono::milliseconds(600);
  // After a change, the wait before the camera is read again.
  std::chrono::steady_clock::duration settle = std::chrono::milliseconds(400);
};

// Checks the change's values against `reading` and makes its requests: the
// output set as given; a new stream or recording size or rate inside the
// output pause (none when the reading already has it; a recording size is
// followed by its highest bitrate); the highest bitrate at the recording's
// size and rate; the codec, once more inside the output pause when the first
// try fails. Fails with the first error, the restoring request's only when
// the request inside the pause succeeded.
boost::asio::awaitable<core::Result<void>> change_camera_stream(const net::HttpClient& client, std::string host,
                                                                StreamChange change, CameraStreamState reading,
                                                                StreamChangeTiming timing);

}  // namespace tavrin::camera

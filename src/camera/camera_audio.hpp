// A Tail 2's audio input: reading its five settings and changing one of them.
#pragma once
#include "camera/audio_change.hpp"
#include "camera/readings.hpp"
#include "core/result.hpp"
#include "net/http_client.hpp"

#include <boost/asio/awaitable.hpp>
#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <string>

namespace tavrin::camera {

// Each audio request, answer included.
inline constexpr net::Duration kAudioRequestTimeout = std::chrono::seconds(2);

// GET /camera/sdk/audio/input/<name> as JSON. Fails with the HTTP client's
// text, "<name>: HTTP <status>" or the JSON reader's text.
boost::asio::awaitable<core::Result<nlohmann::json>> get_audio_setting(const net::HttpClient& client,
                                                                       std::string host, std::string name);

// Asks "volume", "mute", "agc", "enc" and "aux" at the same time; the first
// failure ends the query with its text and drops the rest. A reply without
// its value fails with "The camera's <volume|mute|auto gain|noise
// reduction|input> reply was not understood."
boost::asio::awaitable<core::Result<CameraAudioState>> query_camera_audio(const net::HttpClient& client,
                                                                          std::string host);

// Checks the change (level weak, medium or strong; input micIn or LineIn;
// volume held to 0..100), PUTs it to its setting and reads the camera back.
// A refusal by status or by a reply "code" other than 200 fails with "The
// camera refused the change ...". Publishes nothing.
boost::asio::awaitable<core::Result<CameraAudioState>> apply_audio_change(const net::HttpClient& client,
                                                                          std::string host, AudioChange change);

}  // namespace tavrin::camera

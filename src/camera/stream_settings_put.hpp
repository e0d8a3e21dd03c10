// Changing a Tail 2's stream and card-recording settings: one PUT each, 4 s,
// a JSON body.
#pragma once
#include "core/result.hpp"
#include "net/http_client.hpp"

#include <boost/asio/awaitable.hpp>
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace tavrin::camera {

// PUT /camera/sdk/ndi-rtsp-srt/<name> with `body`. Fails with the HTTP
// client's text, or for a status outside 2xx with "The camera refused it
// (HTTP <status>: <the reply's "detail", else "no reason given">).".
boost::asio::awaitable<core::Result<void>> put_stream_setting(const net::HttpClient& client, std::string host,
                                                              std::string_view name, nlohmann::json body);

// The same on /camera/sdk/record/<name>.
boost::asio::awaitable<core::Result<void>> put_record_setting(const net::HttpClient& client, std::string host,
                                                              std::string_view name, nlohmann::json body);

// True for exactly "ndi", "rtsp", "srt" and "off".
bool is_stream_output_name(std::string_view name);

// The resolution text of `height` at `fps` ("1920X1080P50"), or why the
// camera cannot send it: the height is checked first, then the frame rate.
core::Result<std::string> check_frame_rate(std::uint32_t height, std::uint32_t fps);

// Sets the recording bitrate to the highest the camera's range reply allows
// at `height` and `fps`. Fails with the range's text, "The camera did not say
// what its highest bitrate is." when the reply has none, or the PUT's text.
boost::asio::awaitable<core::Result<void>> set_best_record_bitrate(const net::HttpClient& client, std::string host,
                                                                   std::uint32_t height, std::uint32_t fps);

}  // namespace tavrin::camera

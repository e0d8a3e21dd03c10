// The camera's table of recording bitrates by size and frame rate
// (GET /camera/sdk/range), asked once per camera.
#pragma once
#include "core/result.hpp"
#include "net/http_client.hpp"

#include <boost/asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace tavrin::camera {

// The highest bitrate of the range reply's "media" entry "<width>x<height>"
// (widths 1280, 1920 and 3840 for heights 720, 1080 and 2160) whose
// "fps_value" is first within 0.01 of `fps`; none when the height has no
// width, the entry is missing, nothing matches, or the match has no numeric
// "bitrate_max".
std::optional<float> max_record_bitrate(const nlohmann::json& range, std::uint32_t height, std::uint32_t fps);

// The camera's range reply: from the process-wide cache when this host was
// answered before, else asked for (4 s) and, on success, kept for the life of
// the process. Fails, caching nothing, with the client's text,
// "range: HTTP <status>" or the JSON reader's text.
boost::asio::awaitable<core::Result<nlohmann::json>> get_record_range(const net::HttpClient& client,
                                                                      std::string host);

}  // namespace tavrin::camera

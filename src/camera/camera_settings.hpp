// Reading the camera's stream and card-recording settings: one GET each,
// 4 s, the reply parsed as JSON.
#pragma once
#include "core/result.hpp"
#include "net/http_client.hpp"

#include <boost/asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <string_view>

namespace tavrin::camera {

inline constexpr net::Duration kSettingRequestTimeout = std::chrono::seconds(4);

// GET http://<host><path>, answer within `timeout`. Fails with the HTTP
// client's text, "<label>: HTTP <status>" for a status outside 2xx, or the
// JSON reader's text.
boost::asio::awaitable<core::Result<nlohmann::json>> get_camera_setting(
    const net::HttpClient& client, std::string host, std::string path, std::string label,
    net::Duration timeout = kSettingRequestTimeout);

// /camera/sdk/ndi-rtsp-srt/<name>, refused as "<name>: HTTP <status>".
boost::asio::awaitable<core::Result<nlohmann::json>> get_stream_setting(const net::HttpClient& client,
                                                                        std::string host, std::string_view name);

// /camera/sdk/record/<name>, refused as "record/<name>: HTTP <status>".
boost::asio::awaitable<core::Result<nlohmann::json>> get_record_setting(const net::HttpClient& client,
                                                                        std::string host, std::string_view name);

}  // namespace tavrin::camera

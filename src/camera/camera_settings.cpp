/*
 * Turns a settings path into one GET through send_camera_request and gives back the reply body
 * parsed as JSON. The two named readers only build the path and the label that a refusal is
 * reported under, and both take the default timeout.
 */
#include "camera/camera_settings.hpp"

#include "camera/camera_request.hpp"
#include "net/http_status.hpp"

namespace tavrin::camera {

boost::asio::awaitable<core::Result<nlohmann::json>> get_camera_setting(const net::HttpClient& client,
                                                                        std::string host, std::string path,
                                                                        std::string label, net::Duration timeout) {
  CameraRequest request;
  request.path = std::move(path);
  request.timeout = timeout;
  // `host` is passed as a view of the coroutine's own copy, which lives in the frame across the
  // suspension.
  auto reply = co_await send_camera_request(client, host, std::move(request));
  // Transport failures pass on with the HTTP client's text unchanged, not wrapped as "The camera
  // did not answer".
  if (!reply) co_return std::unexpected(std::move(reply.error()));
  if (!reply->accepted()) co_return core::fail(label + ": HTTP " + net::http_status_text(reply->status));
  co_return read_reply_json(reply->body);
}

boost::asio::awaitable<core::Result<nlohmann::json>> get_stream_setting(const net::HttpClient& client,
                                                                        std::string host, std::string_view name) {
  // Not itself a coroutine: it returns get_camera_setting's awaitable, whose by-value parameters
  // keep the built path and label alive. For name "x" the path is "/camera/sdk/ndi-rtsp-srt/x" and
  // the label is "x".
  return get_camera_setting(client, std::move(host), "/camera/sdk/ndi-rtsp-srt/" + std::string(name),
                            std::string(name));
}

boost::asio::awaitable<core::Result<nlohmann::json>> get_record_setting(const net::HttpClient& client,
                                                                        std::string host, std::string_view name) {
  // The label keeps the "record/" prefix, so refusals from the two families read differently.
  return get_camera_setting(client, std::move(host), "/camera/sdk/record/" + std::string(name),
                            "record/" + std::string(name));
}

}  // namespace tavrin::camera

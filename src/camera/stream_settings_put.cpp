/*
 * Sends camera settings as PUT requests and checks picture formats before they are sent. Each
 * setter serialises its JSON body, sends it to one path under the camera's SDK through the shared
 * camera request sender, and turns a reply the camera does not accept into a refusal text. The
 * frame-rate check builds the resolution text from a height and a rate. The bitrate setter reads
 * the record range first, then PUTs that range's highest value through the record path.
 */
#include "camera/stream_settings_put.hpp"

#include "camera/camera_request.hpp"
#include "camera/camera_settings.hpp"
#include "camera/record_range.hpp"
#include "camera/resolution_text.hpp"
#include "net/http_status.hpp"

#include <nlohmann/json.hpp>

namespace tavrin::camera {
namespace {

// Shared by the stream and record setters. The body is dumped to text once and sent with the
// setting timeout. A transport failure is passed on unchanged; a reply that is not accepted
// becomes a refusal text with the status and the reply's reason.
boost::asio::awaitable<core::Result<void>> put_camera_setting(const net::HttpClient& client, std::string host,
                                                              std::string path, nlohmann::json body) {
  CameraRequest request;
  request.method = net::HttpMethod::Put;
  request.path = std::move(path);
  request.json = body.dump();
  request.timeout = kSettingRequestTimeout;
  auto reply = co_await send_camera_request(client, host, std::move(request));
  if (!reply) co_return std::unexpected(std::move(reply.error()));
  if (reply->accepted()) co_return core::Result<void>{};
  co_return core::fail("The camera refused it (HTTP " + net::http_status_text(reply->status) + ": " +
                       refusal_reason(reply->body) + ").");
}

}  // namespace

boost::asio::awaitable<core::Result<void>> put_stream_setting(const net::HttpClient& client, std::string host,
                                                              std::string_view name, nlohmann::json body) {
  // The name is appended without any check, so "rtsp" gives /camera/sdk/ndi-rtsp-srt/rtsp.
  return put_camera_setting(client, std::move(host), "/camera/sdk/ndi-rtsp-srt/" + std::string(name),
                            std::move(body));
}

boost::asio::awaitable<core::Result<void>> put_record_setting(const net::HttpClient& client, std::string host,
                                                              std::string_view name, nlohmann::json body) {
  return put_camera_setting(client, std::move(host), "/camera/sdk/record/" + std::string(name), std::move(body));
}

bool is_stream_output_name(std::string_view name) {
  return name == "ndi" || name == "rtsp" || name == "srt" || name == "off";
}

core::Result<std::string> check_frame_rate(std::uint32_t height, std::uint32_t fps) {
  // picture_width gives no value for a height the camera has no output for, so the height is
  // rejected before the rate is looked at.
  const auto width = picture_width(height);
  if (!width)
    return core::fail("The camera has no " + std::to_string(height) + "p output; it sends 720, 1080 or 2160.");
  if (fps != 25 && fps != 30 && fps != 48 && fps != 50 && fps != 60)
    return core::fail("The camera takes 25, 30, 48, 50 or 60 frames a second, not " + std::to_string(fps) + ".");
  // With a width of 1920 for height 1080 at 50 frames, the text is "1920X1080P50".
  return std::to_string(*width) + "X" + std::to_string(height) + "P" + std::to_string(fps);
}

boost::asio::awaitable<core::Result<void>> set_best_record_bitrate(const net::HttpClient& client, std::string host,
                                                                   std::uint32_t height, std::uint32_t fps) {
  // The range is fetched on every call, as its own request before the PUT. host is still needed
  // later, so it is moved only into the PUT.
  auto range = co_await get_record_range(client, host);
  if (!range) co_return std::unexpected(std::move(range.error()));
  const auto best = max_record_bitrate(*range, height, fps);
  if (!best) co_return core::fail("The camera did not say what its highest bitrate is.");
  // Widened to a double, which is written with a fraction (50.0).
  nlohmann::json body = nlohmann::json::object();
  body["bitrate"] = static_cast<double>(*best);
  co_return co_await put_record_setting(client, std::move(host), "bitrate", std::move(body));
}

}  // namespace tavrin::camera

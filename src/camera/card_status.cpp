/*
 * Asks the camera once for its setting information and reduces the "sdcard" object to a
 * CardStatus. json_count reads each field, so any missing or mistyped field reads as 0.
 */
#include "camera/card_status.hpp"

#include "camera/camera_request.hpp"
#include "camera/json_count.hpp"
#include "net/http_status.hpp"

#include <nlohmann/json.hpp>

namespace tavrin::camera {

boost::asio::awaitable<core::Result<CardStatus>> query_card_status(const net::HttpClient& client, std::string host,
                                                                   net::Duration timeout) {
  CameraRequest request;
  request.path = "/camera/sdk/setting_info";
  request.timeout = timeout;
  auto reply = co_await send_camera_request(client, host, std::move(request));
  // The client's error text is wrapped as "The camera did not answer (<why>).".
  if (!reply) co_return core::fail(camera_did_not_answer(reply.error()));
  if (!reply->accepted()) {
    co_return core::fail("The camera refused the question (HTTP " + net::http_status_text(reply->status) + ").");
  }
  auto info = read_reply_json(reply->body);
  if (!info) co_return std::unexpected(std::move(info.error()));
  // A static null is pointed at when the body is not an object or has no "sdcard". Every
  // json_count then reads 0, and the card counts as absent.
  static const nlohmann::json kNone;
  const nlohmann::json* sdcard = &kNone;
  if (info->is_object()) {
    if (const auto found = info->find("sdcard"); found != info->end()) sdcard = &*found;
  }
  co_return CardStatus{.present = json_count(*sdcard, "status") > 0 && json_count(*sdcard, "total") > 0,
                       .secondsLeft = static_cast<std::uint32_t>(json_count(*sdcard, "avail_time"))};
}

}  // namespace tavrin::camera

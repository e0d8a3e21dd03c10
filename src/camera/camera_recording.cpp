/*
 * Sends the camera one PUT that turns card recording on or off, and reports a refusal with the
 * reason taken from the camera's reply.
 */
#include "camera/camera_recording.hpp"

#include "camera/camera_request.hpp"

namespace tavrin::camera {

boost::asio::awaitable<core::Result<void>> set_camera_recording(const net::HttpClient& client, std::string host,
                                                                bool on, net::Duration timeout) {
  CameraRequest request;
  request.method = net::HttpMethod::Put;
  request.path = "/camera/sdk/record/control";
  // Fixed bodies, chosen by `on`.
  request.json = on ? R"({"recording": "on"})" : R"({"recording": "off"})";
  request.timeout = timeout;
  auto reply = co_await send_camera_request(client, host, std::move(request));
  if (!reply) co_return core::fail(camera_did_not_answer(reply.error()));
  // Any 2xx status is success; the body is read only for a refusal.
  if (reply->accepted()) co_return core::Result<void>{};
  co_return core::fail(std::string("The camera would not ") + (on ? "start" : "stop") + " recording (" +
                       refusal_reason(reply->body) + ").");
}

}  // namespace tavrin::camera

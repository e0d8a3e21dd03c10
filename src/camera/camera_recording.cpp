#include "camera/camera_recording.hpp"

#include <nlohmann/json.hpp>

namespace tavrin::camera {
namespace {

// The camera's reason for a refusal: the answer's "detail" text.
std::string refusal_reason(const std::string& body) {
  const auto answer = nlohmann::json::parse(body, nullptr, false);
  if (answer.is_object()) {
    const auto detail = answer.find("detail");
    if (detail != answer.end() && detail->is_string()) return detail->get<std::string>();
  }
  return "no reason given";
}

}  // namespace

boost::asio::awaitable<core::Result<void>> set_camera_recording(const net::HttpClient& client, std::string host,
                                                                bool on, net::Duration timeout) {
  net::HttpRequest request;
  request.method = net::HttpMethod::Put;
  request.url = "http://" + host + "/camera/sdk/record/control";
  request.headers.push_back({"Content-Type", "application/json"});
  request.body = on ? R"({"recording": "on"})" : R"({"recording": "off"})";
  request.timeout = timeout;
  auto response = co_await client.fetch(std::move(request));
  if (!response) co_return core::fail("The camera did not answer (" + response.error().message + ").");
  if (response->success()) co_return core::Result<void>{};
  co_return core::fail(std::string("The camera would not ") + (on ? "start" : "stop") + " recording (" +
                       refusal_reason(response->body) + ").");
}

}  // namespace tavrin::camera

/*
 * Performs one GET of a camera JSON endpoint through the shared camera HTTP client and turns the
 * failure of each stage into a sentence for the user.
 */
#include "camera/album_request.hpp"

#include "camera/camera_request.hpp"
#include "core/unicode.hpp"
#include "net/http_status.hpp"

#include <nlohmann/json.hpp>

namespace tavrin::camera {

boost::asio::awaitable<core::Result<nlohmann::json>> get_album_json(std::string host, std::string path,
                                                                    net::Duration timeout) {
  auto url = camera_url("http://", core::trim_white_space(host), path);
  // An invalid host is reported as a camera that did not answer, and no request is sent.
  if (!url) co_return core::fail(camera_did_not_answer(url.error()));
  net::HttpRequest request;
  request.url = std::move(*url);
  request.timeout = timeout;
  auto opening = camera_http_client().open(std::move(request));
  auto stream = co_await std::move(opening);
  if (!stream) co_return core::fail(camera_did_not_answer(stream.error().message));
  // The status is checked before the body, so a refused request's body is never read.
  if (!stream->head().success()) {
    co_return core::fail("The camera refused the request (HTTP " + net::http_status_text(stream->head().status) + ").");
  }
  auto body = co_await stream->read_all();
  if (!body) co_return core::fail("The camera's answer made no sense (" + body.error().message + ").");
  // Only a body that arrived whole reaches the parser.
  auto json = read_reply_json(*body);
  if (!json) co_return core::fail("The camera's answer made no sense (" + json.error() + ").");
  co_return std::move(*json);
}

}  // namespace tavrin::camera
